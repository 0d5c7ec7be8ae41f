// The payment-requisite line dialog's base and the routine that edits a row in
// it: the securities it offers, what OK and Cancel leave of the row, the
// read-only dialog.
#include "directories/requisites/PaymentReqSec.h"

#include "../editing/CheckResultsSupport.h"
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

// The line's own check: something must be filled, and a section needs its
// account; each refusal is on its edit.
TEST_F(PaymentReqSecTest, ALineNeedsOneFieldAndASectionNeedsItsAccount)
{
    const QStringList fields{QStringLiteral("depo_acc_c"), QStringLiteral("section_co"), QStringLiteral("security_c")};
    struct Case
    {
        QVariantList line;
        QString error;
        int control; // 0 the security, 1 the account
    } cases[] = {
        {{QString(), QString(), QString()}, QStringLiteral("Хотя бы одно из полей должно быть заполнено"), 0},
        {{QString(), kSection17, QString()},
         QStringLiteral("Заполение раздела счета допускается только при заполнении номера счета"), 1},
        {{kClientPayAccount, kSection17, QString()}, QString(), 0},
        {{QString(), QString(), QStringLiteral("TSEC1")}, QString(), 0},
    };
    for (const Case& c : cases) {
        auto rows = MakeDataSet(fields, {c.line});
        rows->Edit();
        TPaymentReqSec dialog;
        dialog.SetDataSet(rows.get(), true, false, QStringLiteral("06"));
        OrderSyntaxChecker().BeginChecking();
        const bool passed = dialog.SyntaxCheck();
        SCOPED_TRACE(c.error.toStdString());
        EXPECT_EQ(passed, c.error.isEmpty());
        EXPECT_EQ(ReportedDescriptions(), c.error.isEmpty() ? QStringList() : QStringList{c.error});
        if (!c.error.isEmpty()) {
            EXPECT_EQ(FirstControlOf(ReportedAt(0)),
                      c.control == 0 ? static_cast<QWidget*>(dialog.edSecCode) : dialog.ceDepoAccCode);
        }
    }
}

// Without an account every allowed section is offered with its account, and
// one chosen brings its account into the line; with an account only its own
// sections are offered.
TEST_F(PaymentReqSecTest, ASectionChosenWithoutAnAccountFillsTheAccount)
{
    Exec(QStringLiteral("insert into section_types (section_type, description) values ('TS', 'Тестовый раздел');"
                        "insert into sections (person_code, account_code, section_code, section_type) values "
                        "('TBR1', 'MS0000000033', '00000000000000001', 'TS')"));
    const QStringList fields{QStringLiteral("depo_acc_c"), QStringLiteral("section_co"), QStringLiteral("security_c")};
    auto rows = MakeDataSet(fields, {{QString(), QString(), QString()}});
    rows->Edit();
    TPaymentReqSec dialog;
    dialog.SetDataSet(rows.get(), true, false, QStringLiteral("06"));
    emit dialog.ceSection->Entered();
    EXPECT_EQ(dialog.ceSection->CaptionDialog, QStringLiteral("Допустимые разделы счетов"));
    dialog.ceSection->SetText(kSection17);
    ASSERT_TRUE(dialog.ceSection->Found());
    dialog.ceSection->OnCodeChange(dialog.ceSection, ccAfterDialog);
    EXPECT_EQ(rows->FieldByName(QStringLiteral("depo_acc_c")).AsString(), kBranchAccount);
    EXPECT_EQ(rows->FieldByName(QStringLiteral("section_co")).AsString(), kSection17);

    // With the account entered the lookup is of its sections, the account bound.
    auto other = MakeDataSet(fields, {{kClientPayAccount, QString(), QString()}});
    other->Edit();
    TPaymentReqSec second;
    second.SetDataSet(other.get(), true, false, QStringLiteral("06"));
    emit second.ceSection->Entered();
    EXPECT_EQ(second.ceSection->CaptionDialog, QStringLiteral("Разделы счета «MS0000000011»"));
    second.ceSection->SetText(kSection17);
    EXPECT_FALSE(second.ceSection->Found());
    second.ceSection->OnCodeChange(second.ceSection, ccAfterDialog);
    EXPECT_EQ(other->FieldByName(QStringLiteral("depo_acc_c")).AsString(), kClientPayAccount);
}

} // namespace
