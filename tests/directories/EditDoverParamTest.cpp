// The power-of-attorney dialog: what OK does with what was typed.
#include "directories/items/EditDoverParam.h"

#include "core/MsgDialogs.h"
#include "editing/controls/DateEdits.h"

#include "../testsupport/QStringPrinter.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Calls the OK handler directly on a form that is never shown, so each case is judged only by the
// recorded messages and the dialog result.
TEST(EditDoverParam, OkWarnsOfNothingGivenAndAsksForAMissingEndDate)
{
    struct Case
    {
        const char* number;
        QDate date, endDate;
        // Queued in every case, including those where no question is expected; there the empty
        // message list shows that it was not used.
        int answer; // to the question about the end date
        QStringList messages;
        bool closes;
    };
    const QDate day(2026, 3, 1);
    // A number of two spaces counts as empty, yet an end date alone is enough to close. With "15"
    // and no end date the question comes up: IDNO closes the dialog, IDYES keeps it open.
    const Case cases[] = {
        {"", {}, {}, IDNO, {sDoverAllEmpty}, false},
        {"  ", {}, {}, IDNO, {sDoverAllEmpty}, false},
        {"", {}, day, IDNO, {}, true},
        {"15", {}, {}, IDNO, {sDoverNoEndDate}, true},
        {"15", day, {}, IDYES, {sDoverNoEndDate}, false},
        {"15", day, day, IDNO, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        RecordingMessageService messages;
        ScopedMessageService scope(messages);
        messages.Answer(c.answer);
        TfrmEditDoverParam form;
        form.edDoverNum->setText(QString::fromLatin1(c.number));
        form.edDoverDate->SetDate(c.date);
        form.edDoverEndDate->SetDate(c.endDate);
        form.btOkClick();
        EXPECT_EQ(messages.Texts(), c.messages);
        EXPECT_EQ(form.result() == QDialog::Accepted, c.closes);
    }
}

} // namespace
