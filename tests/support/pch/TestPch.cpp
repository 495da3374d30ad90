// Only here so that the test framework's precompiled header has a target to
// be built with; the test programs reuse that header.
