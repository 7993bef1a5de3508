// Placeholder until the library's classes land.
namespace { [[maybe_unused]] int placeholder; }
