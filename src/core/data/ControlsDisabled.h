#pragma once

// Keeps a data set's (or a model's) controls from following its cursor for
// as long as it lives, and lets them follow again however the scope is left,
// so that a walk over many rows neither repaints every row nor leaves the
// controls dead after an exception.
template <class TData>
class TControlsDisabled
{
public:
    explicit TControlsDisabled(TData& data) : FData(data) { FData.DisableControls(); }
    ~TControlsDisabled() { FData.EnableControls(); }
    TControlsDisabled(const TControlsDisabled&) = delete;
    TControlsDisabled& operator=(const TControlsDisabled&) = delete;

private:
    TData& FData;
};
