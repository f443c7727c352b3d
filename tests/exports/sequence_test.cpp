/*
 * Drives the password, EAS and destroy sequences of the loaded library against simulated tags.
 * Each case checks the result, the log records, lastError and the tag state saved in the field
 * file. Every case builds a TagBench, so the reader is open and an inventory taken before the
 * sequence runs, and bench.records() shows only what the sequence itself logged. A fault from
 * once() replaces one reader command's result a single time, which lets a case fail a chosen step
 * and then check that no later step went out.
 */
#include <ostream>
#include <string>

#include "exports/tag_fixture.h"

namespace lumitag::test {
namespace {

// A kit-level send result, unlike the small reader statuses 0x01 and 0x03. The stop cases expect
// it mapped to the step's own code like any status, and the destroy cases expect it back
// unchanged.
constexpr int kKitError = -4030;

// True once the named command has written its status record, which every tag command writes after
// its send; it tells whether the command went out, not whether it succeeded.
bool sent(const std::vector<LogRecord>& records, const std::string& name) {
  return hasRecordStarting(records, name + " status:");
}

// The tag-type test: the seventh of the UID's 16 hex digits must be odd. Target 3 is refused
// right after the test, so a passing tag shows -30 and a failing one -21, with nothing sent.
struct UidCase {
  const char* uid;
  int expected;
};

// Names each generated case by its UID in gtest's output.
void PrintTo(const UidCase& c, std::ostream* os) {
  *os << c.uid;
}

class TagType : public testing::TestWithParam<UidCase> {};

TEST_P(TagType, SeventhDigitDecides) {
  TagBench bench({freshTag(GetParam().uid)});
  // With target 3 the sequence ends right after the tag-type test, so the log is just the call and
  // its warning. For E004011012345678 the seventh digit is 1, odd, giving -30; for
  // E004010012345678 it is 0, even, giving -21.
  EXPECT_EQ(bench.lib.call<int>("LtSetPassword", 0, "AB", 3), GetParam().expected);
  std::vector<LogRecord> records = bench.records();
  EXPECT_EQ(records, (std::vector<LogRecord>{info("LtSetPassword"),
                                             warning(std::to_string(GetParam().expected))}));
}

// Odd seventh digits 1, 3, B and F pass, and even ones 0, 2, A and E fail. The last case fills the
// later digits with F, showing that only the seventh digit counts.
INSTANTIATE_TEST_SUITE_P(
    Uids, TagType,
    testing::Values(UidCase{"E004011012345678", -30}, UidCase{"E004013012345678", -30},
                    UidCase{"E00401B012345678", -30}, UidCase{"E00401F012345678", -30},
                    UidCase{"E004010012345678", -21}, UidCase{"E004012012345678", -21},
                    UidCase{"E00401A012345678", -21}, UidCase{"E00401EFFFFFFFFF", -21}));

// The target passed to LtSetPassword, the result it should give, and which of EAS and AFI the
// tag's password should protect afterwards.
struct TargetCase {
  int target;
  int expected;
  bool easProtected;
  bool afiProtected;
};

void PrintTo(const TargetCase& c, std::ostream* os) {
  *os << "target " << c.target;
}

class Target : public testing::TestWithParam<TargetCase> {};

TEST_P(Target, ProtectsWhatItNames) {
  const TargetCase& c = GetParam();
  TagBench bench;
  EXPECT_EQ(bench.lib.call<int>("LtSetPassword", 0, "AB", c.target), c.expected);
  SimTag tag = bench.tag(0);
  EXPECT_EQ(protection(tag), std::pair(c.easProtected, c.afiProtected));
  std::vector<LogRecord> records = bench.records();
  // On success the password "AB" is stored as 00004142 and the sequence's OK record comes last. A
  // refused target sends not even the random-number request and leaves the stored password as the
  // fresh tag had it.
  if (c.expected == 0) {
    EXPECT_EQ(tag.easAfiPassword, "00004142");
    EXPECT_EQ(records.back(), info("LtSetPassword -> OK"));
  } else {
    EXPECT_FALSE(sent(records, "BibGetRandomNumber"));
    EXPECT_EQ(tag.easAfiPassword, "00000000");
  }
}

// Target 0 protects EAS only, 1 AFI only and 2 both; 3 and -1 are refused with -30.
INSTANTIATE_TEST_SUITE_P(Targets, Target,
                         testing::Values(TargetCase{0, 0, true, false},
                                         TargetCase{1, 0, false, true},
                                         TargetCase{2, 0, true, true},
                                         TargetCase{3, -30, false, false},
                                         TargetCase{-1, -30, false, false}));

TEST(PasswordSequences, SetPasswordSendsItsStepsInOrder) {
  TagBench bench;
  EXPECT_EQ(bench.lib.call<int>("LtSetPassword", 0, "ABCD", 2), 0);
  std::vector<std::string> statuses;
  // Keeps the command name from each status record, in the order the records were written, which
  // is the order of the sends.
  for (const LogRecord& record : bench.records()) {
    std::size_t at = record.message.find(" status:");
    if (at != std::string::npos) statuses.push_back(record.message.substr(0, at));
  }
  // BibSetPassword goes out both before and after BibWritePassword, and target 2 ends with both
  // protection commands, EAS first.
  EXPECT_EQ(statuses, (std::vector<std::string>{"BibGetRandomNumber", "BibSetPassword",
                                                "BibWritePassword", "BibSetPassword",
                                                "PasswordProtectEAS", "PasswordProtectAFI"}));
  // Four characters fill all eight digits of the stored password, where "AB" fills only the last
  // four.
  EXPECT_EQ(bench.tag(0).easAfiPassword, "41424344");
}

// The first step that does not return 0 ends the sequence: its own WARNING, then the
// sequence's with the same value; no later step runs.
struct StopCase {
  // The reader command whose result the single fault replaces, so that its step fails.
  const char* faultCommand;
  int sendResult;
  int expected;
  // A command that must not appear among the sends, because the failed step comes before it.
  const char* firstNotSent;
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.faultCommand << " -> " << c.sendResult;
}

class StopRule : public testing::TestWithParam<StopCase> {};

TEST_P(StopRule, FirstNonZeroStepEndsTheSequence) {
  const StopCase& c = GetParam();
  TagBench bench({freshTag()}, {once(c.faultCommand, c.sendResult)});
  EXPECT_EQ(bench.lib.call<int>("LtSetPassword", 0, "AB", 2), c.expected);
  std::vector<LogRecord> records = bench.records();
  // The sequence's code appears as a warning twice, once from the failing step and once from the
  // sequence, and it is the last record. The code belongs to the step, not to the send result: in
  // the first case 0x01 gives -22.
  EXPECT_EQ(countRecord(records, warning(std::to_string(c.expected))), 2u);
  EXPECT_EQ(records.back(), warning(std::to_string(c.expected)));
  EXPECT_FALSE(sent(records, c.firstNotSent));
  EXPECT_EQ(bench.lastError(), c.expected);
}

// Each faulted step returns its own code, -22, -23, -24 or -26 here, whether the send gave a
// reader status or the kit code.
INSTANTIATE_TEST_SUITE_P(Steps, StopRule,
                         testing::Values(StopCase{"B1:B2", 0x01, -22, "BibSetPassword"},
                                         StopCase{"B1:B3", kKitError, -23, "BibWritePassword"},
                                         StopCase{"B1:B4", 0x03, -24, "PasswordProtectEAS"},
                                         // EAS protection fails: the AFI protection is not sent.
                                         StopCase{"B1:A6", 0x01, -26, "PasswordProtectAFI"}));

TEST(PasswordSequences, FiveCharacterPasswordStopsAfterTwoCommandsWentOut) {
  TagBench bench;
  // The random number and the first password step pass, but BibWritePassword is refused with -31.
  // Its request record has no status after it, so it was never sent, and its warning and the
  // sequence's follow.
  EXPECT_EQ(bench.lib.call<int>("LtSetPassword", 0, "ABCDE", 0), -31);
  EXPECT_EQ(
      bench.records(),
      (std::vector<LogRecord>{info("LtSetPassword"), info("BibGetRandomNumber"),
                              info("BibGetRandomNumber status: 0x0 (0)"),
                              info("BibGetRandomNumber -> OK"), info("BibSetPassword"),
                              info("BibSetPassword status: 0x0 (0)"), info("BibSetPassword -> OK"),
                              info("BibWritePassword"), warning("-31"), warning("-31")}));
  // The stored password stays as the fresh tag had it.
  EXPECT_EQ(bench.tag(0).easAfiPassword, "00000000");
}

TEST(PasswordSequences, NullNewPasswordIsRefusedByTheWriteStep) {
  TagBench bench;
  // A null new password is refused with -31 in both the set and change forms.
  EXPECT_EQ(bench.lib.call<int>("LtSetPassword", 0, static_cast<const char*>(nullptr), 0), -31);
  EXPECT_EQ(bench.lib.call<int>("LtChangePassword", 0, "", static_cast<const char*>(nullptr), 0),
            -31);
  EXPECT_EQ(bench.tag(0).easAfiPassword, "00000000");
}

TEST(PasswordSequences, ChangePasswordPresentsTheOldOne) {
  SimTag tag = freshTag();
  tag.easAfiPassword = "00004142";
  tag.easProtected = true;
  TagBench bench({tag});
  // The old password "AB" is presented before "XY" is written, which is stored as 00005859.
  EXPECT_EQ(bench.lib.call<int>("LtChangePassword", 0, "AB", "XY", 0), 0);
  EXPECT_EQ(bench.records().back(), info("LtChangePassword -> OK"));
  EXPECT_EQ(bench.tag(0).easAfiPassword, "00005859");
  // The wrong old password is refused by the tag: the write never happens.
  EXPECT_EQ(bench.lib.call<int>("BibInventory"), 1);
  // The tag refuses the old password with -23, the same code the stop cases give for a failure
  // just before BibWritePassword, so the password stays XY's.
  EXPECT_EQ(bench.lib.call<int>("LtChangePassword", 0, "AB", "QQ", 0), -23);
  EXPECT_EQ(bench.tag(0).easAfiPassword, "00005859");
}

// The EAS of a protected tag changes only once its password was presented after a random number.
TEST(PasswordSequences, ProtectedEasNeedsThePasswordAfterARandomNumber) {
  SimTag tag = freshTag();
  tag.easAfiPassword = "00004142";
  tag.easProtected = true;
  TagBench bench({tag});
  // Without the password presented, the direct EAS command and LtSetEAS with an empty password
  // both get -27, and the EAS stays off.
  EXPECT_EQ(bench.lib.call<int>("BibSetEAS", 0), -27);
  EXPECT_EQ(bench.lib.call<int>("LtSetEAS", 0, ""), -27);
  EXPECT_FALSE(bench.tag(0).eas);

  // Only the records logged from here on are checked below.
  bench.restart();
  EXPECT_EQ(bench.lib.call<int>("LtSetEAS", 0, "AB"), 0);
  EXPECT_TRUE(bench.tag(0).eas);
  std::vector<LogRecord> records = bench.records();
  EXPECT_TRUE(sent(records, "BibGetRandomNumber"));
  EXPECT_EQ(records.back(), info("LtSetEAS -> OK"));

  EXPECT_EQ(bench.lib.call<int>("BibInventory"), 1);  // RF reset: the password is forgotten
  // After the reset the direct reset command gets -28, while LtResetEAS presents "AB" again and
  // succeeds.
  EXPECT_EQ(bench.lib.call<int>("BibResetEAS", 0), -28);
  EXPECT_EQ(bench.lib.call<int>("LtResetEAS", 0, "AB"), 0);
  EXPECT_FALSE(bench.tag(0).eas);
}

// With no password the EAS command goes out alone, whatever the UID.
TEST(PasswordSequences, EasWithoutPasswordSkipsTheTagTypeTest) {
  // The empty and the null password both take this path, even with a UID that fails the tag-type
  // test.
  for (const char* password : {"", static_cast<const char*>(nullptr)}) {
    TagBench bench({freshTag(kFailingUid)});
    EXPECT_EQ(bench.lib.call<int>("LtSetEAS", 0, password), 0);
    EXPECT_EQ(bench.records(),
              (std::vector<LogRecord>{info("LtSetEAS"), info("BibSetEAS"),
                                      info("BibSetEAS status: 0x0 (0)"), info("BibSetEAS -> OK"),
                                      info("LtSetEAS -> OK")}));
    EXPECT_TRUE(bench.tag(0).eas);
  }
}

TEST(PasswordSequences, EasWithPasswordOnAFailingTagSendsNothing) {
  for (const char* name : {"LtSetEAS", "LtResetEAS"}) {
    TagBench bench({freshTag(kFailingUid)});
    // With a password the tag-type test runs first, so on kFailingUid both forms stop with -21 and
    // log only their call and its warning.
    EXPECT_EQ(bench.lib.call<int>(name, 0, "AB"), -21);
    EXPECT_EQ(bench.records(), (std::vector<LogRecord>{info(name), warning("-21")}));
    EXPECT_EQ(bench.lastError(), -21);
  }
}

TEST(PasswordSequences, EasOnlyFormsReportTheInnerResultAndEndWithOk) {
  TagBench bench({freshTag(kFailingUid)});
  // The inner LtSetPassword's -21 is returned and lands in lastError. The outer form still logs it
  // as its status, 0xFFFFFFEB being -21 printed as unsigned hex by statusText, and then writes its
  // OK record.
  EXPECT_EQ(bench.lib.call<int>("LtSetPasswordEAS", 0, "AB"), -21);
  EXPECT_EQ(bench.records(),
            (std::vector<LogRecord>{info("LtSetPasswordEAS"), info("LtSetPassword"), warning("-21"),
                                    info("LtSetPasswordEAS status: 0xFFFFFFEB (-21)"),
                                    info("LtSetPasswordEAS -> OK")}));
  EXPECT_EQ(bench.lastError(), -21);
}

TEST(PasswordSequences, EasOnlyFormsProtectTheEas) {
  TagBench bench;
  EXPECT_EQ(bench.lib.call<int>("LtSetPasswordEAS", 0, "AB"), 0);
  EXPECT_EQ(bench.records().back(), info("LtSetPasswordEAS -> OK"));
  // The inventory is taken again before the change form runs, as in
  // ChangePasswordPresentsTheOldOne.
  EXPECT_EQ(bench.lib.call<int>("BibInventory"), 1);
  EXPECT_EQ(bench.lib.call<int>("LtChangePasswordEAS", 0, "AB", "CD"), 0);
  SimTag tag = bench.tag(0);
  EXPECT_EQ(tag.easAfiPassword, "00004344");
  // The EAS-only forms protect EAS and leave AFI unprotected, as target 0 does.
  EXPECT_EQ(protection(tag), std::pair(true, false));
}

TEST(PasswordSequences, SequencesWithoutConnectionOrIndex) {
  // BibOpenReader is never called here, so both sequences get -6. The EAS-only form still logs the
  // inner -6 as its status and then its OK record.
  LoadedLibrary lib("", fieldText({freshTag()}));
  std::size_t before = lib.logSize();
  EXPECT_EQ(lib.call<int>("LtSetEAS", 0, "AB"), -6);
  EXPECT_EQ(lib.call<int>("LtSetPasswordEAS", 0, "AB"), -6);
  EXPECT_EQ(lib.logRecordsFrom(before),
            (std::vector<LogRecord>{info("LtSetEAS"), warning("-6"), info("LtSetPasswordEAS"),
                                    info("LtSetPassword"), warning("-6"),
                                    info("LtSetPasswordEAS status: 0xFFFFFFFA (-6)"),
                                    info("LtSetPasswordEAS -> OK")}));

  TagBench bench;
  for (const char* name : {"LtSetEAS", "LtResetEAS", "LtDestroyChip"}) {
    // Index 1 is past a one-tag table, and -1 is below it; both give -14.
    EXPECT_EQ(bench.lib.call<int>(name, 1, "AB"), -14);
  }
  EXPECT_EQ(bench.lib.call<int>("LtSetPassword", 1, "AB", 0), -14);
  EXPECT_EQ(bench.lib.call<int>("LtChangePassword", -1, "AB", "CD", 0), -14);
  // The index checks return -14 without writing any warning record.
  EXPECT_EQ(countRecord(bench.records(), warning("-14")), 0u);
}

TEST(DestroySequence, EmptyOrNullPasswordPresentsTheConfiguredOne) {
  for (const char* password : {"", static_cast<const char*>(nullptr)}) {
    SimTag tag = freshTag();
    tag.uid = kFailingUid;  // no tag-type test before a destroy
    tag.destroyPassword = "0BADF00D";
    // The ini supplies DestroyPassword, which the empty and the null password fall back to, and it
    // matches the tag's destroy password.
    TagBench bench({tag}, {}, "[Reader]\r\nDestroyPassword=0BADF00D\r\n");
    EXPECT_EQ(bench.lib.call<int>("LtDestroyChip", 0, password), 0);
    std::vector<LogRecord> records = bench.records();
    // A successful destroy writes BibDestroyChip's status record twice.
    EXPECT_EQ(countRecord(records, info("BibDestroyChip status: 0x0 (0)")), 2u);
    EXPECT_EQ(records.back(), info("LtDestroyChip -> OK"));
    EXPECT_TRUE(bench.tag(0).destroyed);
    char* uid = nullptr;
    // The record still gives the tag's UID after the destroy.
    EXPECT_EQ(bench.lib.call<int>("BibGetTransponderUID", 0, &uid), 0);
    EXPECT_STREQ(uid, kFailingUid);
  }
}

// A reader status (no tag answered) and a kit code alike come back as the destroy step gave them.
TEST(DestroySequence, NonZeroResultOfTheDestroyIsReturnedUnchanged) {
  // 0x01 is a reader status and kKitError a kit code; each must come back unchanged.
  for (int result : {0x01, kKitError}) {
    SimTag tag = freshTag();
    tag.destroyPassword = "00003132";
    TagBench bench({tag}, {once("B1:B9", result)});
    EXPECT_EQ(bench.lib.call<int>("LtDestroyChip", 0, "12"), result);
    std::vector<LogRecord> records = bench.records();
    // The status and the warning each appear twice, lastError keeps the same value, and the tag is
    // not destroyed.
    EXPECT_EQ(countRecord(records, info(statusText("BibDestroyChip", result))), 2u) << result;
    EXPECT_EQ(countRecord(records, warning(std::to_string(result))), 2u) << result;
    EXPECT_EQ(bench.lastError(), result);
    EXPECT_FALSE(bench.tag(0).destroyed);
  }
}

TEST(DestroySequence, WrongDestroyPasswordStopsBeforeTheDestroy) {
  SimTag tag = freshTag();
  tag.destroyPassword = "00003132";
  TagBench bench({tag});
  // "13" does not match the tag's destroy password, which "12" passes in the other case. It is
  // refused with -23, and the destroy command never goes out.
  EXPECT_EQ(bench.lib.call<int>("LtDestroyChip", 0, "13"), -23);
  EXPECT_FALSE(sent(bench.records(), "BibDestroyChip"));
  EXPECT_FALSE(bench.tag(0).destroyed);
}

}  // namespace
}  // namespace lumitag::test
