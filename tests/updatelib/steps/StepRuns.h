#pragma once

// Running a part of a range's list of steps, for the fixtures that test the
// steps of a range one after another. run is called with each step to run
// (the fixture's RunStep).

// Runs the steps of the list in turn up to last (that one included).
template <class Steps, class Run>
void RunStepsThrough(const Steps& steps, void (*last)(), Run&& run)
{
    for (void (*step)() : steps) {
        run(step);
        if (step == last)
            return;
    }
}

// Runs the steps of the list that come after `after`, up to last (that one
// included).
template <class Steps, class Run>
void RunStepsFrom(const Steps& steps, void (*after)(), void (*last)(), Run&& run)
{
    bool started = false;
    for (void (*step)() : steps) {
        if (started)
            run(step);
        if (step == after)
            started = true;
        if (step == last && started)
            return;
    }
}
