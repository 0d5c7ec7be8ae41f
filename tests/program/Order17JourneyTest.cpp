// The transfer with a counterparty on a credit deal (order 17/0) through
// InstallProgram(): the start leaves the family's newest format active, the
// order is made from the new-order dialog and filled as the user fills it:
// both sides with a receiving section of type 37, which brings the deal
// questionnaire, the deal, the payment, one line, and on the questionnaire's
// tab the credit and one collateral line; checked and saved, written to its
// exchange file, which keeps to the orders' schema and loads back into the
// same rows, and printed; without a linked agreement it shows no "Договор".
// A save refused by the check or failing at the database leaves the order's
// rows as they were.
#include "OrderJourney.h"

#include "editing/controls/BcdEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/SecList.h"
#include "pages/orders-accounts/AnkOfDealPage.h"
#include "pages/orders-accounts/Order170Page.h"

namespace {

// The order's data is spread over two pages of one edit window, the order page and the deal
// questionnaire, and both end up in the same order170 row and the same order_sec table. Fill()
// must run before FillQuestionnaire(), since the receiving section it types is what brings the
// questionnaire. Stored() and Rows() then read both pages' values together.
class Order17Journey : public OrderJourney
{
protected:
    // The receiving section's code starts with 37, while the sending one's does not. Only the
    // rouble is inserted under a condition, as it may already be in the currencies. The two code
    // lists give each description a code, and it is the code the order keeps: "Не начисляются" is
    // stored as 2 and "Исполняется" as 1.
    void SetUp() override
    {
        OrderJourney::SetUp();
        // After a skipped or failed base set-up the control still comes back here, so the inserts
        // have to be held back explicitly.
        if (IsSkipped() || HasFatalFailure())
            return;
        PutInUse(QStringLiteral("17/0"), QStringLiteral("Поручение на перевод ценных бумаг с контрагентом"));
        // The deal's participants, the receiving section of type 37 and the securities.
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('DEPN17000001', 'Заемщик', 'Y', 'Y', 'N'), ('DEPN17000002', 'Кредитор', 'Y', 'N', 'N'), "
            "('CONT17000001', 'Контрагент сделки', 'Y', 'N', 'N');"
            "insert into accounts (account_code, person_code) values ('MS0000000077', 'DEPN17000001'), "
            "('MS0000000088', 'DEPN17000002');"
            "insert into sections (person_code, account_code, section_code) values "
            "('DEPN17000001', 'MS0000000077', '00000000000000077'), "
            "('DEPN17000002', 'MS0000000088', '37000000000000088');"
            "insert into securities (security_c, short_name, dc, isactive) values "
            "('S170A', 'Бумага сделки', 'KVB', 'Y'), ('S170Z', 'Бумага обеспечения', 'KVB', 'Y');"
            "insert into currencies (currency_code, name) select 'RUB', 'Рубль' "
            "where not exists (select 1 from currencies where currency_code = 'RUB');"
            // The questionnaire's two code lists, which an installation fills.
            "insert into o_add_percent (add_percent, description) values ('1', 'Начисляются'), "
            "('2', 'Не начисляются');"
            "insert into o_state_deal (state_deal, description) values ('1', 'Исполняется'), "
            "('2', 'Исполнена')"));
    }

    // The order page filled as the user fills it, one line of securities added.
    void Fill(TfrmOrder170BaseView& page)
    {
        // The counterparty comes first, then the sending and the receiving side, each from its
        // depositor to the account and section that SetUp() created for it.
        Type(*page.CEKontrAgent, QStringLiteral("CONT17000001"));
        Type(*page.ceDEPONENT1, QStringLiteral("DEPN17000001"));
        Type(*page.CEDepoOut, QStringLiteral("MS0000000077"));
        Type(*page.CESchetOut, QStringLiteral("00000000000000077"));
        Type(*page.ceDEPONENT2, QStringLiteral("DEPN17000002"));
        Type(*page.CEDepoIn, QStringLiteral("MS0000000088"));
        // This section is the one that switches the questionnaire on. With a section of another
        // type FillQuestionnaire() would have no enabled page to work on.
        Type(*page.CESchetIn, QStringLiteral("37000000000000088"));
        TypeLine(*page.Control<QLineEdit>(QStringLiteral("DBDeadNum")), QStringLiteral("DEAL170"));
        // The date comes from Clock::now(), the same source the expected text uses, so the test is
        // not tied to one calendar day. It is typed as day, month, year and compared later in ISO
        // form.
        TypeLine(*page.Control<QLineEdit>(QStringLiteral("kvbDBDateEdit1")),
                 Clock::now().date().toString(QStringLiteral("dd.MM.yyyy")));
        // Both settlement accounts have 20 digits, which the page demands for a payment in
        // roubles; the refusal cases shorten them to 19.
        TypeLine(*page.DBSchetOut, QStringLiteral("40702810000000000001"));
        TypeLine(*page.DBEdit1, QStringLiteral("040000777"));
        TypeLine(*page.DBSchetIn, QStringLiteral("40702810000000000002"));
        TypeLine(*page.DBEdit2, QStringLiteral("040000777"));
        // The amount and its currency go together: with the amount filled and the currency empty
        // the page refuses the order.
        TypeLine(*page.DBSum, QStringLiteral("2500"));
        Type(*page.CECurrency, QStringLiteral("RUB"));
        Type(*page.edBase, QStringLiteral("Кредитный договор"));
        // The line takes its order number from the page, so the helper also serves an order just
        // made in the dialog, whose number the test does not know yet. "N" marks a line of the
        // order itself, in contrast to the collateral's "Y".
        AddLine(*page.frmSecList1, page.DocID, "N", "S170A", "40");
        QApplication::processEvents();
    }

    // The deal questionnaire filled on its tab: the credit, the interest and
    // the deal's state chosen from their lists, and one collateral line.
    void FillQuestionnaire(TfrmAnkOfDealView& questionnaire)
    {
        // Taken once for both dates, so that the credit's two dates are exactly 90 days apart.
        const QDate today = Clock::now().date();
        TypeLine(*questionnaire.Control<QLineEdit>(QStringLiteral("edCR_DATE_OU")),
                 today.toString(QStringLiteral("dd.MM.yyyy")));
        TypeLine(*questionnaire.Control<QLineEdit>(QStringLiteral("edCR_DATE_IN")),
                 today.addDays(90).toString(QStringLiteral("dd.MM.yyyy")));
        // The lists are chosen by description, as a user sees them; the stored text then shows
        // whether the right code was kept.
        Choose(*questionnaire.Control<QComboBox>(QStringLiteral("cbADD_PERCEN")), QStringLiteral("Не начисляются"));
        Choose(*questionnaire.Control<QComboBox>(QStringLiteral("cbSTATE_DEAL")), QStringLiteral("Исполняется"));
        Type(*questionnaire.Control<TCodeEdit>(QStringLiteral("edCURR_CREDI")), QStringLiteral("RUB"));
        // The fractions are deliberate: Stored() does not round or reformat these columns, so
        // 1000000.5 and 12.125 must come back digit for digit.
        TypeLine(*questionnaire.Control<QLineEdit>(QStringLiteral("edSUM_CREDIT")), QStringLiteral("1000000.5"));
        TypeLine(*questionnaire.Control<QLineEdit>(QStringLiteral("edRATE_CREDI")), QStringLiteral("12.125"));
        // The collateral shares order_sec with the order's own lines and is told apart by sec_dir
        // "Y". It carries discounts and a maximum cost but no quantity, so AddLine(), which sets a
        // quantity, is not used for it.
        TKVBBatchQuery& lines = questionnaire.frmSecList1->tblSecList();
        lines.Append();
        lines.FieldByName(QStringLiteral("doc_id")).SetAsInteger(questionnaire.DocID);
        lines.FieldByName(QStringLiteral("sec_dir")).SetAsString(QStringLiteral("Y"));
        lines.FieldByName(QStringLiteral("sec_code")).SetAsString(QStringLiteral("S170Z"));
        lines.FieldByName(QStringLiteral("discount_i")).SetAsString(QStringLiteral("15.5"));
        lines.FieldByName(QStringLiteral("discount_o")).SetAsString(QStringLiteral("20"));
        lines.FieldByName(QStringLiteral("max_cost")).SetAsString(QStringLiteral("500000"));
        lines.Post();
        // The values were written past the list's controls, so the change has to be reported to
        // the list by hand.
        questionnaire.frmSecList1->SetModified(true);
        QApplication::processEvents();
    }

    // Writes one line straight through the list's query: the fields are set between Append() and
    // Post(), and the list is then marked as modified. The texts are read as Latin-1, so plain
    // ASCII codes are what may be passed.
    static void AddLine(TfrmSecList& list, int docId, const char* direction, const char* security, const char* quantity)
    {
        TKVBBatchQuery& lines = list.tblSecList();
        lines.Append();
        lines.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
        lines.FieldByName(QStringLiteral("sec_dir")).SetAsString(QString::fromLatin1(direction));
        lines.FieldByName(QStringLiteral("sec_code")).SetAsString(QString::fromLatin1(security));
        lines.FieldByName(QStringLiteral("quantity")).SetAsString(QString::fromLatin1(quantity));
        lines.Post();
        list.SetModified(true);
    }

    // The order's body, its credit and its lines; the depositors, which the
    // exchange file does not carry, when asked.
    static QString Stored(int docId, bool depositors = true)
    {
        // The number replaces %1 first, then the two-argument arg() replaces %2 and %3. Each
        // depositor column brings its own comma, so an empty string removes it and leaves valid
        // SQL. Nulls vanish in concat_ws(), hence "N:S170A:40" without discounts and
        // "Y:S170Z:15.5:20:500000" without a quantity. The lines are sorted by direction alone,
        // which settles their order as long as there is one line of each.
        return QStringLiteral(
                   "select concat_ws('/', b.con_code, %2 b.dep_acc_c, b.sec_c, %3 b.cor_acc_c, b.cor_sec_c, b.deal_num, "
                   "to_char(b.deal_date, 'YYYY-MM-DD'), b.sen_acc, b.sen_bic, b.rec_acc, b.rec_bic, b.pay_sum, "
                   "b.pay_curr, b.base_on, b.rep_form, to_char(b.cr_date_ou, 'YYYY-MM-DD'), "
                   "to_char(b.cr_date_in, 'YYYY-MM-DD'), b.add_percen, b.curr_credi, b.sum_credit, b.rate_credi, "
                   "b.state_deal, (select string_agg(concat_ws(':', s.sec_dir, s.sec_code, s.quantity, s.discount_i, "
                   "s.discount_o, s.max_cost), ',' order by s.sec_dir) from order_sec s where s.doc_id = b.doc_id)) "
                   "from order170 b where b.doc_id = %1")
            .arg(docId)
            .arg(depositors ? QStringLiteral("b.deponent1,") : QString(),
                 depositors ? QStringLiteral("b.deponent2,") : QString());
    }

    // Every row the order keeps, each table whole.
    QString Rows(int doc)
    {
        // The body row holds the questionnaire's values as well, so three tables are enough. The
        // lines are sorted by direction and security, as equal rows returned in another order
        // would otherwise look like a change.
        QStringList tables;
        for (const char* select : {"select json_agg(t)::text from orders t where t.doc_id = %1",
                                   "select json_agg(t)::text from order170 t where t.doc_id = %1",
                                   "select json_agg(t order by t.sec_dir, t.sec_code)::text from order_sec t "
                                   "where t.doc_id = %1"})
            tables << Column(QString::fromLatin1(select).arg(doc));
        return tables.join(QLatin1Char('\n'));
    }
};

TEST_F(Order17Journey, TheCreditTransferIsMadeFilledSavedWrittenLoadedBackAndPrinted)
{
    // The dialog does not hand back the new order's number, so the highest one is noted before the
    // journey and read again after it.
    const int before = LastDocId();
    QString pageId;
    bool questionnaireOn = false;
    QStringList offered;
    bool agreementHiddenUnlinked = false;
    QStringList checked;
    QStringList errorLines;
    // Starts as a text because an empty string stands for success; a journey that stops early must
    // not look like a file that passed.
    QString schemaFault = QStringLiteral("(not written)");
    int docId = 0;
    int copy = 0;
    QString printed;
    const QString file = m_exchange.file(QStringLiteral("order170.xml"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        MadeFromNewOrderDialog(window, QStringLiteral("17/0"), [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder170BaseView>(edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            // Read before anything is typed. In Qt isHidden() tells whether the widget itself was
            // hidden, whereas isVisible() would also be false merely because a parent is not
            // shown.
            agreementHiddenUnlinked = page->OpenAgrement->isHidden();
            Fill(*page);
            Picture(edit, QStringLiteral("order17-journey-filled.png"));
            // Asked for only after Fill(), once the receiving section is in place; whether the
            // page is enabled is noted before anything is typed on it.
            auto* questionnaire = ShownPage<TfrmAnkOfDealView>(edit);
            ASSERT_NE(questionnaire, nullptr);
            questionnaireOn = !questionnaire->IsDisabled();
            // The texts of both lists go into one list, in this order. With an empty choice and
            // two descriptions each, six entries are expected, and the second empty one marks
            // where the second list begins.
            for (const char* name : {"cbADD_PERCEN", "cbSTATE_DEAL"}) {
                auto* box = questionnaire->Control<QComboBox>(QString::fromLatin1(name));
                for (int i = 0; i < box->count(); ++i)
                    offered << box->itemText(i);
            }
            FillQuestionnaire(*questionnaire);
            Picture(edit, QStringLiteral("order17-journey-questionnaire.png"));
            // One check and one save cover both pages, so a fault on the questionnaire would also
            // show among these messages.
            checked = CheckAndSave(edit);
            errorLines = OrderSyntaxChecker().ErrorLines();
        });
        docId = LastDocId();
        // If the dialog made no order, the last number is still the old one. Leaving the callback
        // here keeps the steps below from writing, loading and printing some other order.
        ASSERT_GT(docId, before);

        schemaFault = WrittenAndChecked(window, docId, file);
        // Loading reads the file the step above wrote, so the two cannot change places.
        copy = LoadedBack(docId, file);
        JourneyModalScript script;
        printed = PrintedThroughPreview(window, docId, script, QStringLiteral("order17-journey.pdf"));
    });
    EXPECT_EQ(ActiveOf(102), QStringLiteral("Y"));
    EXPECT_EQ(pageId, QStringLiteral("170_4"));
    EXPECT_TRUE(questionnaireOn) << "a receiving section of type 37 brings the questionnaire";
    EXPECT_EQ(offered, (QStringList{QString(), QStringLiteral("Начисляются"), QStringLiteral("Не начисляются"), QString(),
                                    QStringLiteral("Исполняется"), QStringLiteral("Исполнена")}))
        << "each list offers its codes' descriptions after an empty choice";
    EXPECT_TRUE(agreementHiddenUnlinked) << "no agreement, no \"Договор\"";
    // The whole list is compared, so any message besides "no errors" fails the test; the error
    // lines are added to the output to say why.
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")})
        << errorLines.join(QLatin1Char('\n')).toStdString();
    const QString today = Clock::now().date().toString(Qt::ISODate);
    // %1 and %2 are the depositors with their own slashes, and %3 stands twice, for the deal's
    // date and the credit's first date, with %4 90 days later. In "Кредитный договор/2/" the 2 is
    // rep_form, which neither helper types. The 2 after the dates is the code for "Не
    // начисляются", and the 1 before the lines is the code for "Исполняется".
    const QString expected =
        QStringLiteral("CONT17000001/%1MS0000000077/00000000000000077/%2MS0000000088/37000000000000088/DEAL170/%3/"
                       "40702810000000000001/040000777/40702810000000000002/040000777/2500/RUB/Кредитный договор/2/"
                       "%3/%4/2/RUB/1000000.5/12.125/1/N:S170A:40,Y:S170Z:15.5:20:500000")
            .arg(QStringLiteral("DEPN17000001/"), QStringLiteral("DEPN17000002/"), today,
                 Clock::now().date().addDays(90).toString(Qt::ISODate));
    EXPECT_EQ(Column(Stored(docId)).toStdString(), expected.toStdString());
    EXPECT_EQ(schemaFault, QString());
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    // Both sides leave out the depositors, which the file does not carry; the original is read
    // again with the same reduced query so that the two texts have the same columns.
    EXPECT_EQ(Column(Stored(copy, false)).toStdString(), Column(Stored(docId, false)).toStdString());
    // The texts come from both pages: the payment and the deal from the order, the credit and the
    // security S170Z from the questionnaire.
    for (const char* part : {"Контрагент", "CONT17000001", "S170A", "DEAL170", "Платежные реквизиты", "Анкета сделки",
                             "Сумма кредита", "1000000.5", "Обеспечение", "S170Z"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

// Bad input in the program: each refusal names the control at fault with the
// page's text; a save the check refuses, or one failing at the database at the
// securities lines, leaves the order's rows as they were.
TEST_F(Order17Journey, BadInputIsRefusedAtItsControlAndARefusedSaveChangesNothing)
{
    QStringList clean;
    QStringList unmatched;
    QString before;
    QString afterRefused;
    QString afterFailed;
    // Both flags start as false, so a callback left early by an ASSERT fails the expectations
    // instead of passing unnoticed.
    bool openAfterRefusal = false;
    bool openAfterFailure = false;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        // The order is added directly and not through the dialog, so its number is known from the
        // start and the same order can be opened twice.
        const int docId = AddOrder(ActiveDescriptor(QStringLiteral("17/0")), QStringLiteral("TR-170-BAD"));
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder170BaseView>(edit);
            ASSERT_NE(page, nullptr);
            Fill(*page);
            auto* questionnaire = ShownPage<TfrmAnkOfDealView>(edit);
            ASSERT_NE(questionnaire, nullptr);
            FillQuestionnaire(*questionnaire);
            // The check is run by itself before the save, so that later refusals can be put down
            // to the spoilt value and not to a fault in the filling.
            clean = CheckedAt(edit);
            (void)CheckAndSave(edit);
        });
        // The measure for both failed saves, read once the good order is stored and before the
        // second window changes anything.
        before = Rows(docId);
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder170BaseView>(edit);
            ASSERT_NE(page, nullptr);
            // Each case spoils one value, names the refusal and its control, and restores the
            // value so that the next case starts from a valid page. "4070281000000000002" is the
            // valid account with one zero missing, 19 digits instead of 20. In the second case the
            // amount of 2500 stays while the currency is emptied, and the refusal is expected at
            // the currency.
            const TRefusalCase cases[] = {
                {"a 19-digit receiver account in roubles",
                 [&] { TypeLine(*page->DBSchetIn, QStringLiteral("4070281000000000002")); },
                 {At(QStringLiteral("При заполнении номера счета \"4070281000000000002\" необходимо указать 20 цифр"),
                     page->DBSchetIn)},
                 [&] { TypeLine(*page->DBSchetIn, QStringLiteral("40702810000000000002")); }},
                {"an amount without its currency",
                 [&] { Type(*page->CECurrency, QString()); },
                 {At(QStringLiteral("Обязательное поле \"Валюта платежа\" должно быть заполнено"), page->CECurrency)},
                 [&] { Type(*page->CECurrency, QStringLiteral("RUB")); }},
            };
            unmatched << UnmatchedRefusals(edit, cases);

            // A save the check refuses: the user goes back to correct it.
            TypeLine(*page->DBSchetOut, QStringLiteral("4070281000000000001"));
            // Queued ahead of the click, which does not return until the question it raises has
            // been answered.
            journeyMessages.Answer(IDYES); // correct the errors
            edit.btnOk->click();
            QApplication::processEvents();
            openAfterRefusal = edit.isVisible();
            // Read from the database while the window is still open with its spoilt account, so an
            // edit that slipped through would be seen.
            afterRefused = Rows(docId);

            // A save failing at the database, at the securities lines written before the body.
            TypeLine(*page->DBSchetOut, QStringLiteral("40702810000000000009"));
            // The account typed above has its 20 digits again, so the check lets the save through,
            // and it ends in 9 where the stored one ends in 1. The new line makes sure that the
            // save has a row to write in order_sec, without which the row trigger would never
            // fire.
            AddLine(*page->frmSecList1, docId, "N", "S170Z", "1");
            // Created only after the good save, which had to write this table itself. Raising an
            // exception makes the database refuse the first line touched.
            Exec(QStringLiteral("create function t170_refuse() returns trigger language plpgsql as $$ begin "
                                "raise exception 'строка отвергнута'; end $$;"
                                "create trigger t170_refuse before insert or update or delete on order_sec "
                                "for each row execute function t170_refuse()"));
            edit.btnOk->click();
            QApplication::processEvents();
            openAfterFailure = edit.isVisible();
            // The trigger depends on the function and must be dropped before it. Both are removed
            // before the rows are read and the window is closed, so the refusal does not outlast
            // this one save.
            Exec(QStringLiteral("drop trigger t170_refuse on order_sec; drop function t170_refuse()"));
            afterFailed = Rows(docId);
            // An answer is queued only while there is a window left to ask the question; otherwise
            // it would wait for an unrelated one.
            if (edit.isVisible()) {
                journeyMessages.Answer(IDNO); // the changes are not saved
                edit.reject();
            }
        });
    });
    EXPECT_EQ(clean, QStringList()) << "the filled order passes before it is spoilt";
    EXPECT_TRUE(unmatched.isEmpty()) << unmatched.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(afterRefused, before);
    EXPECT_TRUE(openAfterFailure) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(afterFailed, before);
    // Finding the trigger's text among the messages shows that the failure came from the
    // securities lines and that the user was told of it.
    EXPECT_TRUE(Texts().join(QLatin1Char('\n')).contains(QStringLiteral("строка отвергнута")))
        << Texts().join(QLatin1Char('/')).toStdString();
}

} // namespace
