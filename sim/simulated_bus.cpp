// Placeholder until the simulated hardware lands.
namespace lumisim {}
