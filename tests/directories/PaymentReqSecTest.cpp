// The payment-requisite line dialog's base and the routine that edits a row in
// it: the securities it offers, what OK and Cancel leave of the row, the
// read-only dialog.
#include "directories/requisites/PaymentReqSec.h"

#include "../editing/PayReqSecSupport.h"

#include "core/data/DataSet.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class PaymentReqSecTest : public PayReqSecDatabaseTest
{
protected:
    // Edits the current line of the lines in the base dialog: act once it is
    // shown, then OK or Cancel.
    bool Edit(TDataSet& lines, const std::function<void(TPaymentReqSec&)>& act, bool ok, bool readOnly = false)
    {
        WhenShown<TPaymentReqSec>(act, ok);
        return EditPaymentReqSec(PaymentReqSecClassOf<TPaymentReqSec>(), lines, readOnly, true, QStringLiteral("06"));
    }
};

// The filter is PostgreSQL's "does not begin with N": a group "8" is offered,
// "N9" is not, nor a security without a group.
TEST_F(PaymentReqSecTest, TheSecuritiesOfferedAreThoseWhoseGroupDoesNotBeginWithN)
{
    auto lines = Lines({QStringLiteral("1, 'MS0000000011', null")});
    struct Case
    {
        const char* code;
        bool found;
    } cases[] = {{"TSEC8", true}, {"TSEC1", true}, {"TSECN9", false}, {"TSECNULL", false}};
    QString title;
    std::vector<bool> found;
    bool directoryOpen = false;
    Edit(
        *lines,
        [&](TPaymentReqSec& dialog) {
            title = dialog.windowTitle();
            for (const Case& c : cases) {
                dialog.edSecCode->SetText(QString::fromLatin1(c.code));
                found.push_back(dialog.edSecCode->Find());
            }
            directoryOpen = dialog.edSecCode->DictionarySQL()->Active();
        },
        false);
    EXPECT_EQ(title, QStringLiteral("Бумага/Счет/Раздел"));
    EXPECT_TRUE(directoryOpen);
    ASSERT_EQ(found.size(), std::size(cases));
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i], cases[i].found) << cases[i].code;
}

TEST_F(PaymentReqSecTest, OkPostsTheRowAndCancelGivesItBackAsItWas)
{
    auto lines = Lines({QStringLiteral("1, 'MS0000000011', null")});
    const auto typeAccount = [](TPaymentReqSec& dialog) {
        EXPECT_TRUE(dialog.EnabledOk());
        EXPECT_NE(dialog.dsPaymentReqSec()->DataSet()->State(), dsBrowse);
        SetField(*dialog.dsPaymentReqSec()->DataSet(), QStringLiteral("depo_acc_c"), kBranchAccount);
    };

    EXPECT_FALSE(Edit(*lines, typeAccount, false));
    EXPECT_EQ(lines->State(), dsBrowse);
    EXPECT_EQ(lines->FieldByName(QStringLiteral("depo_acc_c")).AsString(), kClientPayAccount);

    EXPECT_TRUE(Edit(*lines, typeAccount, true));
    EXPECT_EQ(lines->State(), dsBrowse);
    EXPECT_EQ(lines->FieldByName(QStringLiteral("depo_acc_c")).AsString(), kBranchAccount);

    // A row the owner was editing keeps its own pending values after Cancel.
    SetField(*lines, QStringLiteral("depo_acc_c"), kClientOtherAccount);
    EXPECT_FALSE(Edit(*lines, typeAccount, false));
    EXPECT_EQ(lines->State(), dsEdit);
    EXPECT_EQ(lines->FieldByName(QStringLiteral("depo_acc_c")).AsString(), kClientOtherAccount);
    lines->Post();

    // A row inserted for the dialog goes when it is cancelled.
    lines->Append();
    lines->FieldByName(QStringLiteral("doc_id")).SetAsInteger(990001);
    EXPECT_FALSE(Edit(*lines, typeAccount, false));
    EXPECT_EQ(lines->RecordCount(), 1);
    EXPECT_EQ(lines->State(), dsBrowse);
}

TEST_F(PaymentReqSecTest, AReadOnlyDialogCannotBeConfirmed)
{
    auto lines = Lines({QStringLiteral("1, 'MS0000000011', null")});
    bool enabled = true;
    bool readOnly = false;
    EXPECT_FALSE(Edit(
        *lines,
        [&](TPaymentReqSec& dialog) {
            enabled = dialog.EnabledOk();
            readOnly = dialog.ReadOnly();
        },
        true, true));
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(readOnly);

    // A dataset that cannot be written makes the dialog read-only too.
    lines->SetReadOnly(true);
    TPaymentReqSec dialog;
    dialog.SetDataSet(lines.get(), true, false, QStringLiteral("06"));
    EXPECT_TRUE(dialog.ReadOnly());
    EXPECT_FALSE(dialog.EnabledOk());
    EXPECT_EQ(dialog.ceDepoAccCode->Text(), kClientPayAccount);
}

} // namespace
