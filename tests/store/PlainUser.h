#pragma once

// Root reads and writes whatever the mode bits say, and the test command runs
// as root on a clean machine; a test about permissions must run as a user
// they hold for. When this process is root, delegate() runs the current test
// function (its data row only) again in a child of the same executable as an
// ordinary user, and records the child's verdict: in a user namespace where
// the child is an unprivileged user who owns what root owns (so it reaches
// the build tree), or, where the system allows no user namespace, as
// "nobody". The child, not root, runs the test itself.
class PlainUser
{
public:
    // True when the test has run in such a child (the caller returns at once,
    // its verdict recorded); false when the caller runs it itself.
    static bool delegate();
};
