/*
 * Tests the password and destroy exports through a TagBench of simulated tags. It checks how
 * injected send results become each export's failure status, how EAS and AFI protection behave,
 * what a written password stores, which arguments are refused before anything is sent, and how
 * destruction and the configured destroy password work. Each test builds its own bench and
 * presents passwords in the order the tag accepts them: a random number first, then the password.
 * It then checks the return value, the log records and the last error.
 */
#include <ostream>
#include <string>

#include "exports/tag_fixture.h"

namespace lumitag::test {
namespace {

// A tag status other than 0x01; together with the negative kKitError it gives three kinds of send
// result for each export.
constexpr int kOtherStatus = 0x03;
constexpr int kKitError = -4030;

// Calls a password or destroy export on trp, with password where it takes one.
int call(const TagBench& bench, const std::string& name, int trp, const char* password) {
  // Only these three exports take a password argument; the others are called with the index alone.
  if (name == "BibSetPassword" || name == "BibWritePassword" || name == "BibSetPasswordDestroy") {
    return bench.lib.call<int>(name.c_str(), trp, password);
  }
  return bench.lib.call<int>(name.c_str(), trp);
}

// An injected result in place of the tag's answer, for every password and destroy export.
struct SendCase {
  const char* name;
  // Command key handed to once(), which answers that command with sendResult instead of the tag's
  // answer.
  const char* faultCommand;
  int sendResult;
  int expectedStatus;
};

void PrintTo(const SendCase& c, std::ostream* os) {
  *os << c.name << " send " << c.sendResult;
}

class PasswordSend : public testing::TestWithParam<SendCase> {};

TEST_P(PasswordSend, FailsWithTheStatusOfItsFailureTable) {
  const SendCase& c = GetParam();
  // One fresh tag at index 0, so the call below reaches a tag and the injected result decides the
  // outcome.
  TagBench bench({freshTag()}, {once(c.faultCommand, c.sendResult)});
  std::string name = c.name;

  EXPECT_EQ(call(bench, name, 0, "AB"), c.expectedStatus);

  std::vector<LogRecord> records = bench.records();
  // Only the ends of the log are checked: the name first, the status text second to last, the
  // warning last; records between them vary by export, as the destroy test's "destroy SN=" line
  // shows.
  ASSERT_GE(records.size(), 3u);
  EXPECT_EQ(records.front(), info(name));
  EXPECT_EQ(records[records.size() - 2], info(statusText(name, c.sendResult)));
  EXPECT_EQ(records.back(), warning(std::to_string(c.expectedStatus)));
  EXPECT_EQ(bench.lastError(), c.expectedStatus);
  // No injected result may leave the tag destroyed, BibDestroyChip included.
  EXPECT_FALSE(bench.tag(0).destroyed);
}

std::vector<SendCase> sendCases() {
  struct Row {
    const char* name;
    const char* command;
    int failure;  // 0: the result itself
  };
  const Row rows[] = {
      {"PasswordProtectEAS", "B1:A6", -26}, {"PasswordProtectAFI", "B1:A6", -29},
      {"BibGetRandomNumber", "B1:B2", -22}, {"BibSetPassword", "B1:B3", -23},
      {"BibWritePassword", "B1:B4", -24},   {"BibSetPasswordDestroy", "B1:B3", -23},
      {"BibDestroyChip", "B1:B9", 0},
  };
  std::vector<SendCase> cases;
  for (const Row& row : rows) {
    for (int result : {0x01, kOtherStatus, kKitError}) {
      // Three cases per row. For example, PasswordProtectEAS with result 0x03 expects -26, while
      // BibDestroyChip with 0x03 expects 3 itself.
      cases.push_back({row.name, row.command, result, row.failure == 0 ? result : row.failure});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, PasswordSend, testing::ValuesIn(sendCases()),
                         [](const testing::TestParamInfo<SendCase>& p) {
                           // Case names such as "BibSetPassword_Status3" or
                           // "BibDestroyChip_KitError"; std::to_string gives decimal, so 0x03
                           // becomes "3". Every row's name differs, which keeps the names unique.
                           std::string result = p.param.sendResult < 0
                                                    ? "KitError"
                                                    : "Status" + std::to_string(p.param.sendResult);
                           return std::string(p.param.name) + "_" + result;
                         });

// Presents the fresh tag's all-zero password after a random number.
void presentFreshPassword(const TagBench& bench) {
  // A failing ASSERT here returns only from this helper, so the calling test goes on after the
  // failure is recorded.
  ASSERT_EQ(bench.lib.call<int>("BibGetRandomNumber", 0), 0);
  ASSERT_EQ(bench.lib.call<int>("BibSetPassword", 0, ""), 0);
}

TEST(PasswordCommands, ProtectEasPutsOnlyTheEasUnderThePassword) {
  TagBench bench;
  presentFreshPassword(bench);
  // Restarting after the presentation leaves only the protect call's records for the comparison
  // below.
  bench.restart();
  EXPECT_EQ(bench.lib.call<int>("PasswordProtectEAS", 0), 0);
  EXPECT_EQ(bench.records(), (std::vector<LogRecord>{info("PasswordProtectEAS"),
                                                     info("PasswordProtectEAS status: 0x0 (0)"),
                                                     info("PasswordProtectEAS -> OK")}));
  // The pair reads as (EAS protected, AFI protected), matching the test names.
  EXPECT_EQ(protection(bench.tag(0)), std::pair(true, false));
}

// The AFI protection goes out with mode byte 0x11 (bit 4 set), which the tag reads as "AFI".
TEST(PasswordCommands, ProtectAfiPutsOnlyTheAfiUnderThePassword) {
  TagBench bench;
  presentFreshPassword(bench);
  EXPECT_EQ(bench.lib.call<int>("PasswordProtectAFI", 0), 0);
  EXPECT_EQ(protection(bench.tag(0)), std::pair(false, true));
  // The protected AFI now refuses a write from a session that has not presented the password.
  EXPECT_EQ(bench.lib.call<int>("BibInventory"), 1);
  // The write is refused with -11 and the tag's AFI keeps 0x07.
  EXPECT_EQ(bench.lib.call<int>("BibSetItemCheckedOut", 0, 1), -11);
  EXPECT_EQ(bench.tag(0).afi, 0x07);
}

// Zero bytes first, then the characters: what the tag stores after a password write.
struct WrittenCase {
  const char* password;
  const char* stored;
};

void PrintTo(const WrittenCase& c, std::ostream* os) {
  *os << "stored " << c.stored;
}

class PasswordWrite : public testing::TestWithParam<WrittenCase> {};

TEST_P(PasswordWrite, StoresZeroBytesFirstThenTheCharacters) {
  TagBench bench;
  presentFreshPassword(bench);
  EXPECT_EQ(bench.lib.call<int>("BibWritePassword", 0, GetParam().password), 0);
  // The characters are right-aligned in four bytes and shown as hex. For example, "AB" becomes 00
  // 00 41 42, and the two raw bytes E9 80 are stored as they are.
  EXPECT_EQ(bench.tag(0).easAfiPassword, GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Lengths, PasswordWrite,
                         testing::Values(WrittenCase{"", "00000000"}, WrittenCase{"A", "00000041"},
                                         WrittenCase{"AB", "00004142"},
                                         WrittenCase{"ABC", "00414243"},
                                         WrittenCase{"ABCD", "41424344"},
                                         WrittenCase{"\xE9\x80", "0000E980"}));

// The tag takes a written password at once, and what was presented before was the old one:
// protected operations fail until the new password is presented.
TEST(PasswordCommands, WrittenPasswordOpensNothingUntilItIsPresented) {
  TagBench bench;
  presentFreshPassword(bench);
  ASSERT_EQ(bench.lib.call<int>("BibWritePassword", 0, "AB"), 0);
  EXPECT_EQ(bench.tag(0).easAfiPassword, "00004142");

  // The session still holds the old presentation, so both the protection and a second write are
  // refused and the tag keeps "AB".
  EXPECT_EQ(bench.lib.call<int>("PasswordProtectEAS", 0), -26);
  EXPECT_EQ(bench.lib.call<int>("BibWritePassword", 0, "CD"), -24);
  EXPECT_EQ(protection(bench.tag(0)), std::pair(false, false));
  EXPECT_EQ(bench.tag(0).easAfiPassword, "00004142");

  // No new random number is drawn: the earlier one still lets the new password be presented.
  EXPECT_EQ(bench.lib.call<int>("BibSetPassword", 0, "AB"), 0);
  EXPECT_EQ(bench.lib.call<int>("PasswordProtectEAS", 0), 0);
  EXPECT_EQ(protection(bench.tag(0)), std::pair(true, false));
}

TEST(PasswordCommands, FiveCharactersAreRefusedBeforeAnythingIsSent) {
  for (const char* name : {"BibSetPassword", "BibWritePassword", "BibSetPasswordDestroy"}) {
    SCOPED_TRACE(name);
    TagBench bench;
    // -31 comes back with only the name and the warning logged, so no command was sent, and the
    // stored password stays unchanged.
    EXPECT_EQ(bench.lib.call<int>(name, 0, "ABCDE"), -31);
    EXPECT_EQ(bench.records(), (std::vector<LogRecord>{info(name), warning("-31")}));
    EXPECT_EQ(bench.lastError(), -31);
    EXPECT_EQ(bench.tag(0).easAfiPassword, "00000000");
  }
}

// A null password is refused like a long one: it must never become the all-zero password.
TEST(PasswordCommands, NullPasswordIsRefusedAndNothingIsSent) {
  for (const char* name : {"BibSetPassword", "BibWritePassword", "BibSetPasswordDestroy"}) {
    SCOPED_TRACE(name);
    TagBench bench;
    presentFreshPassword(bench);
    // The restart clears the presentation's records, so the null call's log can be compared on its
    // own.
    bench.restart();
    EXPECT_EQ(bench.lib.call<int>(name, 0, static_cast<const char*>(nullptr)), -31);
    EXPECT_EQ(bench.records(), (std::vector<LogRecord>{info(name), warning("-31")}));
    EXPECT_EQ(bench.lastError(), -31);
  }
}

TEST(PasswordCommands, PasswordWithoutRandomNumberIsRefusedByTheTag) {
  SimTag tag = freshTag();
  // The stored form of "AB", as the write test shows; without a random number drawn first,
  // presenting it is refused with -23.
  tag.easAfiPassword = "00004142";
  TagBench bench({tag});
  EXPECT_EQ(bench.lib.call<int>("BibSetPassword", 0, "AB"), -23);
  EXPECT_EQ(bench.lib.call<int>("BibGetRandomNumber", 0), 0);
  EXPECT_EQ(bench.lib.call<int>("BibSetPassword", 0, "AB"), 0);
}

TEST(PasswordCommands, DestroyedTagStaysSilentWhileItsRecordRemains) {
  SimTag tag = freshTag();
  // The stored form of "12". The second tag has another serial, so that after destruction the next
  // inventory finds only it.
  tag.destroyPassword = "00003132";
  TagBench bench({tag, freshTag("E004013012345678")});
  EXPECT_EQ(bench.lib.call<int>("BibGetRandomNumber", 0), 0);
  EXPECT_EQ(bench.lib.call<int>("BibSetPasswordDestroy", 0, "12"), 0);
  bench.restart();
  EXPECT_EQ(bench.lib.call<int>("BibDestroyChip", 0), 0);
  EXPECT_EQ(bench.records(),
            (std::vector<LogRecord>{info("BibDestroyChip"), info("destroy SN=E004011012345678"),
                                    info("BibDestroyChip status: 0x0 (0)"),
                                    info("BibDestroyChip -> OK")}));
  EXPECT_TRUE(bench.tag(0).destroyed);

  // The record stays and still answers; the tag does not.
  char* uid = nullptr;
  EXPECT_EQ(bench.lib.call<int>("BibGetTransponderUID", 0, &uid), 0);
  EXPECT_STREQ(uid, "E004011012345678");
  EXPECT_EQ(bench.lib.call<int>("BibEASAlarm", 0), 1);
  // The destroyed tag no longer answers a command, so setting EAS fails with -27.
  EXPECT_EQ(bench.lib.call<int>("BibSetEAS", 0), -27);
  // The next inventory no longer finds it.
  EXPECT_EQ(bench.lib.call<int>("BibInventory"), 1);
  EXPECT_EQ(bench.lib.call<int>("BibGetTransponderUID", 0, &uid), 0);
  EXPECT_STREQ(uid, "E004013012345678");
}

TEST(PasswordCommands, DestroyOfATagThatDoesNotAnswerLeavesTheRawStatus) {
  TagBench bench({freshTag()}, {once("B1:B9", 0x01)});
  // Destroy has no failure table of its own, so the raw status 0x01 is returned and logged as the
  // warning "1".
  EXPECT_EQ(bench.lib.call<int>("BibDestroyChip", 0), 1);
  EXPECT_EQ(bench.records().back(), warning("1"));
  EXPECT_EQ(bench.lastError(), 1);
  EXPECT_FALSE(bench.tag(0).destroyed);
}

// The empty destroy password presents the configured one; a non-empty text goes through the
// same conversion as any password.
struct DestroyPasswordCase {
  // Settings text handed to the bench; empty means no DestroyPassword entry.
  const char* ini;
  const char* tagPassword;
  const char* presented;
};

void PrintTo(const DestroyPasswordCase& c, std::ostream* os) {
  *os << "tag " << c.tagPassword << ", presented \"" << c.presented << "\"";
}

class DestroyPassword : public testing::TestWithParam<DestroyPasswordCase> {};

TEST_P(DestroyPassword, OpensTheTagForDestruction) {
  const DestroyPasswordCase& c = GetParam();
  SimTag tag = freshTag();
  tag.destroyPassword = c.tagPassword;
  // The cases show the empty settings give 5A3C9E71; lower-case hex is accepted as the upper-case
  // password, and "12345" falls back to the default.
  TagBench bench({tag}, {}, c.ini);
  EXPECT_EQ(bench.lib.call<int>("BibGetRandomNumber", 0), 0);
  EXPECT_EQ(bench.lib.call<int>("BibSetPasswordDestroy", 0, c.presented), 0);
  EXPECT_EQ(bench.lib.call<int>("BibDestroyChip", 0), 0);
  EXPECT_TRUE(bench.tag(0).destroyed);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DestroyPassword,
    testing::Values(DestroyPasswordCase{"", "5A3C9E71", ""},
                    DestroyPasswordCase{"[Reader]\r\nDestroyPassword=0BADF00D\r\n", "0BADF00D", ""},
                    DestroyPasswordCase{"[Reader]\r\nDestroyPassword=0badf00d\r\n", "0BADF00D", ""},
                    // Not 8 hex digits: the default applies.
                    DestroyPasswordCase{"[Reader]\r\nDestroyPassword=12345\r\n", "5A3C9E71", ""},
                    DestroyPasswordCase{"", "00003132", "12"}));

TEST(PasswordCommands, WrongDestroyPasswordLeavesTheTagWhole) {
  SimTag tag = freshTag();
  tag.destroyPassword = "0BADF00D";
  TagBench bench({tag});  // the configured password is the default, not the tag's
  EXPECT_EQ(bench.lib.call<int>("BibGetRandomNumber", 0), 0);
  // The default presented by the empty text does not match this tag's password, so the tag refuses
  // with -23.
  EXPECT_EQ(bench.lib.call<int>("BibSetPasswordDestroy", 0, ""), -23);
  // Without an accepted destroy password the destruction fails with some nonzero status, and the
  // tag stays whole.
  EXPECT_NE(bench.lib.call<int>("BibDestroyChip", 0), 0);
  EXPECT_FALSE(bench.tag(0).destroyed);
}

// The random number runs no frame check of its own, but reads nothing outside the table.
TEST(PasswordCommands, RandomNumberOutsideTheTableFailsWithMinus14WithoutRecord) {
  TagBench bench;
  // With one tag, 1, -1 and 1000000 all lie outside the table; the bench is restarted each time so
  // the record check sees only one call.
  for (int trp : {1, -1, 1000000}) {
    SCOPED_TRACE(trp);
    bench.restart();
    EXPECT_EQ(bench.lib.call<int>("BibGetRandomNumber", trp), -14);
    // Unlike the other failures, no warning record follows the name.
    EXPECT_EQ(bench.records(), (std::vector<LogRecord>{info("BibGetRandomNumber")}));
    EXPECT_EQ(bench.lastError(), -14);
  }
}

TEST(PasswordCommands, RandomNumberLeavesTheResultTextAlone) {
  TagBench bench;
  char* uid = nullptr;
  ASSERT_EQ(bench.lib.call<int>("BibGetTransponderUID", 0, &uid), 0);
  EXPECT_EQ(bench.lib.call<int>("BibGetRandomNumber", 0), 0);
  // The result text still holds the UID from the call before, so the random number neither clears
  // nor replaces it.
  EXPECT_EQ(bench.lib.result().text, "E004011012345678");
}

TEST(PasswordCommands, IndexOutsideTheTableSendsNothing) {
  for (const char* name : {"PasswordProtectEAS", "PasswordProtectAFI", "BibSetPassword",
                           "BibWritePassword", "BibSetPasswordDestroy", "BibDestroyChip"}) {
    SCOPED_TRACE(name);
    TagBench bench;
    EXPECT_EQ(call(bench, name, 1, "AB"), -14);
    EXPECT_EQ(call(bench, name, -1, "AB"), -14);
    // Each of the two refused calls logs only its name and no warning.
    EXPECT_EQ(bench.records(), (std::vector<LogRecord>{info(name), info(name)}));
    EXPECT_EQ(bench.lastError(), -14);
  }
}

}  // namespace
}  // namespace lumitag::test
