#pragma once

#include "documents/ports/ListMismatchQuestion.h"

#include "ScopedPort.h"

#include <QStringList>

// Answers the mismatch question as told and records the HTML it was given.
class FakeListMismatchQuestion final : public ScopedPort<IListMismatchQuestion, SetListMismatchQuestion>
{
public:
    bool Ask(const QString& html) override
    {
        asked << html;
        return answer;
    }
    bool answer = false;
    QStringList asked;
};
