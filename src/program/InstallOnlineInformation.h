#pragma once

// The online information windows ask the depository's web service through
// the exchange's client of the calling thread.
void InstallOnlineInformation();
