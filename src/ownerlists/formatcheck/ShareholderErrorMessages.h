#pragma once

// The owner-list wording of the required, desired and not-used checks: a
// shareholder's check run tells the user what a gap costs him with the
// registrar. The texts stand in the program's check-message table only while
// such a run lasts; put them in after the run has begun (a run begins by
// putting the default texts back).
void PutShareholderErrorMessages();
// The three default texts back.
void PutDefaultErrorMessages();

// The owner-list texts for its lifetime, the default ones back when it ends,
// also when the run between raised.
class TShareholderErrorMessages
{
public:
    TShareholderErrorMessages() { PutShareholderErrorMessages(); }
    ~TShareholderErrorMessages() { PutDefaultErrorMessages(); }
    TShareholderErrorMessages(const TShareholderErrorMessages&) = delete;
    TShareholderErrorMessages& operator=(const TShareholderErrorMessages&) = delete;
};
