// The payment requisite set dialog of first-format orders 07: a new set
// without lines opens and goes on Cancel, destination "05" keeps the fixing
// date and KPP in the additional information, a security of the KPP's issuer
// makes the KPP required, and OK's question keeps the dialog open on Yes and
// closes it with the incomplete set on No.
#include "directories/requisites/PaymentRequisitions.h"

#include "PaymentReqSetSupport.h"

#include "directories/requisites/PaymentReqRules.h"
#include "directories/requisites/PaymentReqSec.h"

#include "../testsupport/DialogAnswers.h"

#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class PaymentReqFormTest : public PaymentReqSetTest
{
protected:
    // Opens set 1 (or the set being inserted) in the ruble dialog; act once shown, then OK or Cancel.
    bool Show(const QString& destination, int payReqId, const std::function<void(TPaymentReqForm&)>& act, bool ok)
    {
        WhenShown<TPaymentReqForm>(act, ok);
        return ShowPaymentReqForm(true, *sets, *lines, 990001, modified, counter, destination, false, payReqId);
    }

    static void TypeRubleSet(TPaymentReqForm& dialog)
    {
        const std::pair<const char*, const char*> values[] = {
            {"bank_name", "Банк"},       {"bank_bic", "044525225"},       {"bank_corr", "30101810400000000225"},
            {"INN", "7707083893"},       {"pay_name", "Получатель"},       {"pay_accoun", "40702810900000000001"}};
        for (const auto& [field, value] : values)
            dialog.FieldEdit(QString::fromLatin1(field))->setText(QString::fromUtf8(value));
    }

    bool modified = false;
    int counter = 2;
};

TEST_F(PaymentReqFormTest, ANewSetWithoutLinesOpensAndGoesOnCancel)
{
    sets->Append();
    sets->FieldByName(QStringLiteral("doc_id")).SetAsInteger(990001);
    sets->FieldByName(QStringLiteral("pay_req_id")).SetAsInteger(2);
    QString title;
    bool kppRequired = true;
    EXPECT_FALSE(Show(QStringLiteral("06"), 2, [&](TPaymentReqForm& dialog) {
        title = dialog.windowTitle();
        kppRequired = dialog.KppRequired();
    }, false));
    EXPECT_EQ(title, QStringLiteral("Реквизиты в рублях"));
    EXPECT_FALSE(kppRequired);
    EXPECT_FALSE(modified);
    EXPECT_EQ(sets->RecordCount(), 1);
    EXPECT_EQ(lines->RecordCount(), 2);
}

TEST_F(PaymentReqFormTest, DestinationFiveKeepsTheFixingDateAndKppAndShowsThemAgain)
{
    sets->First();
    sets->Edit();
    sets->FieldByName(QStringLiteral("add_info")).SetAsString(QStringLiteral("07.03.2026КПП:770701001"));
    sets->Post();
    QDate shownDate;
    QString shownKpp;
    bool memoHidden = false;
    EXPECT_TRUE(Show(QStringLiteral("05"), 1, [&](TPaymentReqForm& dialog) {
        shownDate = dialog.edFixingDate->Date();
        shownKpp = dialog.edKpp->text();
        memoHidden = !dialog.mmAddInfo->isVisibleTo(&dialog);
        sets->Edit();
        TypeRubleSet(dialog);
        dialog.edFixingDate->SetDate(QDate(2026, 4, 1));
        dialog.edKpp->setText(QStringLiteral("123456789"));
    }, true));
    EXPECT_EQ(shownDate, QDate(2026, 3, 7));
    EXPECT_EQ(shownKpp, QStringLiteral("770701001"));
    EXPECT_TRUE(memoHidden);
    EXPECT_TRUE(modified);
    EXPECT_EQ(sets->FieldByName(QStringLiteral("add_info")).AsString(), QStringLiteral("01.04.2026КПП:123456789"));
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(PaymentReqFormTest, ASecurityOfTheKppIssuerMakesTheKppRequired)
{
    Exec(QStringLiteral("insert into issuers (person_code, short_name) values ('MS0093900000', 'Минфин');"
                        "insert into securities (security_c, short_name, sec_type_07, issuer_code, face_currency, dc, "
                        "isactive) values ('TSECK', 'ОФЗ', '2', 'MS0093900000', 'RUB', 'KVB', 'Y')"));
    sets->First();
    bool before = true;
    bool after = false;
    messages.Answer(IDNO);
    EXPECT_TRUE(Show(QStringLiteral("05"), 1, [&](TPaymentReqForm& dialog) {
        before = dialog.KppRequired();
        lines->First();
        SetField(*lines, QStringLiteral("security_c"), QStringLiteral("TSECK"));
        lines->Post();
        dialog.UpdateKppRequired();
        after = dialog.KppRequired();
        TypeRubleSet(dialog);
        dialog.edKpp->clear();
    }, true));
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages().at(0).text,
              QStringLiteral("Поле «КПП» должно быть заполнено (для ценных бумаг, у которых эмитентом является "
                             "MS0093900000)\r\rИсправить?"));
}

// Yes keeps the dialog open to correct the set; No closes it with OK and the
// incomplete set is kept.
TEST_F(PaymentReqFormTest, TheQuestionOfAnIncompleteSetKeepsItOpenOnYesAndTheSetOnNo)
{
    sets->First();
    messages.Answer(IDYES);
    messages.Answer(IDNO);
    bool openAfterYes = false;
    EXPECT_TRUE(Show(QStringLiteral("06"), 1, [&](TPaymentReqForm& dialog) {
        sets->Edit();
        sets->FieldByName(QStringLiteral("pay_name")).SetAsString(QStringLiteral("Неполный"));
        dialog.btnOk->click();
        openAfterYes = dialog.isVisible();
    }, true));
    EXPECT_TRUE(openAfterYes);
    EXPECT_TRUE(modified);
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_TRUE(messages.Messages().at(0).text.startsWith(QStringLiteral("Поле «БИК банка» должно быть заполнено")))
       ;
    EXPECT_TRUE(messages.Messages().at(0).text.endsWith(QStringLiteral("\r\rИсправить?")));
    EXPECT_EQ(sets->State(), dsBrowse);
    EXPECT_EQ(sets->FieldByName(QStringLiteral("pay_name")).AsString(), QStringLiteral("Неполный"));
}

// A read-only set is only looked at: its caption says so, nothing can be
// added, changed or confirmed; destination "05" over a text that holds no
// date falls back to the text with a warning, and an editable set drops it.
TEST_F(PaymentReqFormTest, AReadOnlySetIsOnlyLookedAtAndATextWithoutADateIsWarnedAbout)
{
    sets->First();
    sets->Edit();
    sets->FieldByName(QStringLiteral("add_info")).SetAsString(QStringLiteral("Выплата по итогам года"));
    sets->Post();
    QString title;
    bool anyEnabled = true;
    bool memoShown = false;
    WhenShown<TPaymentReqForm>(
        [&](TPaymentReqForm& dialog) {
            title = dialog.windowTitle();
            anyEnabled = dialog.bt_Add->isEnabled() || dialog.bt_Edit->isEnabled() || dialog.bt_Del->isEnabled() ||
                         dialog.btnOk->isEnabled();
            memoShown = dialog.mmAddInfo->isVisibleTo(&dialog);
        },
        false);
    EXPECT_FALSE(ShowPaymentReqForm(true, *sets, *lines, 990001, modified, counter, QStringLiteral("05"), true, 1));
    EXPECT_EQ(title, QStringLiteral("Реквизиты в рублях [Только просмотр]"));
    EXPECT_FALSE(anyEnabled);
    EXPECT_TRUE(memoShown);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages().at(0).text, FixingDateUnreadableWarning());
    EXPECT_EQ(sets->FieldByName(QStringLiteral("add_info")).AsString(), QStringLiteral("Выплата по итогам года"));

    // The editable set shows an empty date and leaves the text behind.
    QDate shown(2000, 1, 1);
    EXPECT_FALSE(Show(QStringLiteral("05"), 1, [&](TPaymentReqForm& dialog) { shown = dialog.edFixingDate->Date(); },
                      false));
    EXPECT_FALSE(shown.isValid());
    EXPECT_EQ(messages.Messages().size(), 1u);
    // Cancel gives the set its text back.
    EXPECT_EQ(sets->FieldByName(QStringLiteral("add_info")).AsString(), QStringLiteral("Выплата по итогам года"));
}

// The currency kind shows the beneficiary and its banks, not the ruble
// frame; OK over an empty currency, account and INN/IIN asks to correct
// them, and No keeps the set as it stands.
TEST_F(PaymentReqFormTest, TheCurrencyKindShowsItsFrameAndAsksForTheCurrencyAccountAndInn)
{
    sets->First();
    messages.Answer(IDNO);
    QString title;
    bool currencyShown = false, rubleShown = true;
    WhenShown<TPaymentReqForm>(
        [&](TPaymentReqForm& dialog) {
            title = dialog.windowTitle();
            currencyShown = dialog.frmCurrencyRequisitions->isVisibleTo(&dialog);
            rubleShown = dialog.frmRubleRequisitions->isVisibleTo(&dialog);
            sets->Edit();
            dialog.FieldEdit(QStringLiteral("Ow_b_bic"))->setText(QStringLiteral("04452A225"));
            sets->FieldByName(QStringLiteral("ow_b_bic")).SetAsString(QStringLiteral("04452A225"));
        },
        true);
    EXPECT_TRUE(ShowPaymentReqForm(false, *sets, *lines, 990001, modified, counter, QStringLiteral("06"), false, 1));
    EXPECT_EQ(title, QStringLiteral("Реквизиты в валюте"));
    EXPECT_TRUE(currencyShown);
    EXPECT_FALSE(rubleShown);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages().at(0).text,
              PaymentReqCorrectQuestion(CurrencyPaymentReqFindings({QString(), QString(), QString(), QString(),
                                                                    QStringLiteral("04452A225"), QString()})));
    EXPECT_TRUE(messages.Messages().at(0).text.startsWith(QStringLiteral("Поле «Код валюты» должно быть заполнено")));
    EXPECT_TRUE(modified);
    EXPECT_EQ(sets->FieldByName(QStringLiteral("ow_b_bic")).AsString(), QStringLiteral("04452A225"));
}

// The line buttons: Add opens the line editor on a line numbered past the
// counter (a cancelled one goes), Delete takes the current line, and Cancel
// of the set gives exactly its lines back.
TEST_F(PaymentReqFormTest, TheLineButtonsAddNumberedLinesDeleteAndCancelGivesTheLinesBack)
{
    sets->First();
    int addedNumber = 0;
    int linesAfterAdd = 0, linesAfterCancelledAdd = 0, linesAfterDelete = 0;
    bool editEnabled = false;
    WhenShown<TPaymentReqForm>(
        [&](TPaymentReqForm& dialog) {
            editEnabled = dialog.bt_Edit->isEnabled() && dialog.bt_Del->isEnabled();
            // A line added and confirmed in the line editor.
            WhenShown<TPaymentReqSec>(
                [&](TPaymentReqSec&) {
                    addedNumber = lines->FieldByName(QStringLiteral("pay_req_sec_id")).AsInteger();
                    SetField(*lines, QStringLiteral("depo_acc_c"), kClientOtherAccount);
                },
                true);
            dialog.bt_Add->click();
            linesAfterAdd = lines->RecordCount();
            // A line added and cancelled goes again.
            WhenShown<TPaymentReqSec>([](TPaymentReqSec&) {}, false);
            dialog.bt_Add->click();
            linesAfterCancelledAdd = lines->RecordCount();
            lines->First();
            dialog.bt_Del->click();
            linesAfterDelete = lines->RecordCount();
        },
        false);
    EXPECT_FALSE(ShowPaymentReqForm(true, *sets, *lines, 990001, modified, counter, QStringLiteral("06"), false, 1));
    EXPECT_TRUE(editEnabled);
    EXPECT_EQ(addedNumber, 3);
    EXPECT_EQ(linesAfterAdd, 3);
    EXPECT_EQ(linesAfterCancelledAdd, 3);
    EXPECT_EQ(linesAfterDelete, 2);
    // The counter keeps every number given, the cancelled line's too.
    EXPECT_EQ(counter, 4);
    EXPECT_FALSE(modified);
    QStringList shown;
    for (lines->First(); !lines->Eof(); lines->Next())
        shown << QStringLiteral("%1/%2 %3 %4")
                     .arg(lines->FieldByName(QStringLiteral("pay_req_id")).AsInteger())
                     .arg(lines->FieldByName(QStringLiteral("pay_req_sec_id")).AsInteger())
                     .arg(lines->FieldByName(QStringLiteral("depo_acc_c")).AsString(),
                          lines->FieldByName(QStringLiteral("security_c")).AsString());
    EXPECT_EQ(shown, before);
}

} // namespace
