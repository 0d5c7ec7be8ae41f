// The transfer with a counterparty (order 16/2) through InstallProgram(): an
// order of the format the start switched to (the new-order dialog leaves 16/2
// out), opened on its newest page and filled as the user fills it: both
// sides, the counterparty, the deal, the payment requisites and one line;
// checked and saved, written to its exchange file, which keeps to the orders'
// schema and loads back into the same rows, and printed. A save refused at
// the database leaves the order's rows as they were. On an order linked to
// the sale agreement behind it, "Договор" shows that agreement read-only.
#include "OrderJourney.h"

#include "editing/controls/BcdEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/SecList.h"
#include "pages/orders-accounts/Order170Page.h"
#include "pages/transit/TranzitAgreementHistory.h"

#include <QGroupBox>

namespace {

// Three journeys share this fixture: SetUp() adds the rows that Fill() types the codes of,
// Stored() renders the saved body as one line for comparison with an expected text, and Rows()
// takes the order's rows whole to show that nothing moved. A code changed in SetUp() has to change
// in Fill() and in the expected texts too.
class Order162Journey : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        // A skip or a fatal failure in the base only returns from the base's own SetUp(), so it
        // has to be asked about here before anything is inserted.
        if (IsSkipped() || HasFatalFailure())
            return;
        PutInUse(QStringLiteral("16/2"), QStringLiteral("Поручение на перевод ценных бумаг с контрагентом"));
        // The participants of the deal under codes of the full length the format wants.
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('DEPN16200001', 'Продавец', 'Y', 'Y', 'N'), ('DEPN16200002', 'Покупатель', 'Y', 'N', 'N'), "
            "('CONT16200001', 'Контрагент сделки', 'Y', 'N', 'N');"
            "insert into accounts (account_code, person_code) values ('MS0000000055', 'DEPN16200001'), "
            "('MS0000000066', 'DEPN16200002');"
            "insert into sections (person_code, account_code, section_code) values "
            "('DEPN16200001', 'MS0000000055', '00000000000000055'), "
            "('DEPN16200002', 'MS0000000066', '00000000000000066');"
            "insert into securities (security_c, short_name, dc, isactive) values "
            "('S162A', 'Бумага сделки', 'KVB', 'Y')"));
    }

    // The page filled as the user fills it, one line of securities added.
    void Fill(TfrmOrder170BaseView& page)
    {
        // The codes fit the rows of SetUp(): depositor DEPN16200001 has account MS0000000055 with
        // section 00000000000000055, and DEPN16200002 has MS0000000066 with section
        // 00000000000000066. On each side the account is typed before its section.
        Type(*page.CEKontrAgent, QStringLiteral("CONT16200001"));
        Type(*page.ceDEPONENT1, QStringLiteral("DEPN16200001"));
        Type(*page.CEDepoOut, QStringLiteral("MS0000000055"));
        Type(*page.CESchetOut, QStringLiteral("00000000000000055"));
        Type(*page.ceDEPONENT2, QStringLiteral("DEPN16200002"));
        Type(*page.CEDepoIn, QStringLiteral("MS0000000066"));
        Type(*page.CESchetIn, QStringLiteral("00000000000000066"));
        // The deal number and date are looked up by widget name, so renaming those widgets breaks
        // the test at run time, not when it is compiled.
        TypeLine(*page.Control<QLineEdit>(QStringLiteral("DBDeadNum")), QStringLiteral("DEAL162"));
        TypeLine(*page.Control<QLineEdit>(QStringLiteral("kvbDBDateEdit1")),
                 Clock::now().date().toString(QStringLiteral("dd.MM.yyyy")));
        // Account numbers have 20 digits; the check refuses 19, as the bad-input test shows.
        TypeLine(*page.DBSchetOut, QStringLiteral("40702810000000000001"));
        // Both banks carry the same code, 040000777, because the check compares the sender's with
        // that of the settlement organisation and refuses another, such as 044525225.
        TypeLine(*page.DBEdit1, QStringLiteral("040000777"));
        TypeLine(*page.DBSchetIn, QStringLiteral("40702810000000000002"));
        TypeLine(*page.DBEdit2, QStringLiteral("040000777"));
        TypeLine(*page.DBSum, QStringLiteral("1500"));
        Type(*page.CECurrency, QStringLiteral("RUB"));
        // This is a reference to the frame's own dataset, so the row appended here is the one the
        // page later saves. The fields are set between Append() and Post(), and doc_id ties the
        // line to the order.
        TKVBBatchQuery& lines = page.frmSecList1->tblSecList();
        lines.Append();
        lines.FieldByName(QStringLiteral("doc_id")).SetAsInteger(page.DocID);
        // Direction N, code S162A and quantity 40 come back from Stored() as "NS162A:40".
        lines.FieldByName(QStringLiteral("sec_dir")).SetAsString(QStringLiteral("N"));
        lines.FieldByName(QStringLiteral("sec_code")).SetAsString(QStringLiteral("S162A"));
        lines.FieldByName(QStringLiteral("quantity")).SetAsString(QStringLiteral("40"));
        lines.Post();
        // The row went straight into the dataset and not through the frame's controls, so the
        // frame is marked as modified by hand.
        page.frmSecList1->SetModified(true);
        QApplication::processEvents();
    }

    // Every row the order keeps, each table whole.
    QString Rows(int doc)
    {
        // Whole rows are aggregated as JSON, so a change in any column shows, including those
        // Stored() leaves out. The securities are ordered by code to keep the text steady between
        // two readings.
        QStringList tables;
        for (const char* select : {"select json_agg(t)::text from orders t where t.doc_id = %1",
                                   "select json_agg(t)::text from order170 t where t.doc_id = %1",
                                   "select json_agg(t order by t.sec_code)::text from order_sec t where t.doc_id = %1"})
            tables << Column(QString::fromLatin1(select).arg(doc));
        return tables.join(QLatin1Char('\n'));
    }

    static QString Stored(int docId)
    {
        // concat_ws skips nulls together with their separator, so the two depositors are coalesced
        // to an empty string to keep their places. Without them the line starts
        // "CONT16200001//MS0000000055/"; without the coalesce one slash would vanish and the later
        // values would shift.
        return QStringLiteral("select concat_ws('/', b.con_code, coalesce(b.deponent1, ''), b.dep_acc_c, b.sec_c, "
                              "coalesce(b.deponent2, ''), "
                              "b.cor_acc_c, b.cor_sec_c, b.deal_num, to_char(b.deal_date, 'YYYY-MM-DD'), b.sen_acc, "
                              "b.sen_bic, b.rec_acc, b.rec_bic, b.pay_sum, b.pay_curr, (select string_agg(s.sec_dir "
                              "|| s.sec_code || ':' || s.quantity, ',') from order_sec s where s.doc_id = b.doc_id)) "
                              "from order170 b where b.doc_id = %1")
            .arg(docId);
    }
};

TEST_F(Order162Journey, TheTransferIsFilledSavedWrittenLoadedBackAndPrinted)
{
    // The results are declared outside the journey and filled inside it, so that the expectations
    // can be checked once it has ended.
    QString pageId;
    QStringList checked;
    QStringList errorLines;
    // The starting text differs from the empty string expected below, so a journey that stops
    // before the file is written fails instead of passing.
    QString schemaFault = QStringLiteral("(not written)");
    int docId = 0;
    int copy = 0;
    QString printed;
    const QString file = m_exchange.file(QStringLiteral("order162.xml"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        docId = AddOrder(ActiveDescriptor(QStringLiteral("16/2")), QStringLiteral("TR-162"));
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder170BaseView>(edit);
            // A failed ASSERT leaves only this inner lambda; the steps after OpenInWindow() still
            // run, and the failure is already recorded.
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            Fill(*page);
            Picture(edit, QStringLiteral("order162-journey-filled.png"));
            checked = CheckAndSave(edit);
            // The checker's lines are taken right after the check and serve only as the message if
            // the expectation on it fails.
            errorLines = OrderSyntaxChecker().ErrorLines();
        });
        schemaFault = WrittenAndChecked(window, docId, file);
        // Loading needs the file that the step before has just written, and gives the number of a
        // new order, not of the one written.
        copy = LoadedBack(docId, file);
        JourneyModalScript script;
        printed = PrintedThroughPreview(window, docId, script, QStringLiteral("order162-journey.pdf"));
    });
    EXPECT_EQ(pageId, QStringLiteral("162_9"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")})
        << errorLines.join(QLatin1Char('\n')).toStdString();
    // %1 and %2 are the depositors and %3 the deal date, left open because the same text is used
    // twice: with both depositors for the saved order and with empty ones for the copy.
    const QString expected = QStringLiteral("CONT16200001/%1/MS0000000055/00000000000000055/%2/MS0000000066/"
                                            "00000000000000066/DEAL162/%3/40702810000000000001/040000777/"
                                            "40702810000000000002/040000777/1500/RUB/NS162A:40");
    // Fill() types the date as dd.MM.yyyy while Stored() reads it as YYYY-MM-DD, which is the ISO
    // form used here.
    const QString today = Clock::now().date().toString(Qt::ISODate);
    EXPECT_EQ(Column(Stored(docId)).toStdString(),
              expected.arg(QStringLiteral("DEPN16200001"), QStringLiteral("DEPN16200002"), today).toStdString());
    EXPECT_EQ(schemaFault, QString());
    // The copy must be a later order than the original. If loading never ran, both sides may still
    // be 0, and 0 > 0 stops the test before the copy's rows are compared.
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    // The depositors are the page's, not the format's: the copy has none.
    EXPECT_EQ(Column(Stored(copy)).toStdString(), expected.arg(QString(), QString(), today).toStdString());
    for (const char* part : {"Контрагент", "CONT16200001", "S162A", "DEAL162", "Платежные реквизиты"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

// Bad input in the program: each refusal names the control at fault with the
// page's text; a save the check refuses, or one failing at the database at the
// securities lines, leaves the order's rows as they were.
TEST_F(Order162Journey, BadInputIsRefusedAtItsControlAndARefusedSaveChangesNothing)
{
    QStringList clean;
    QStringList unmatched;
    QString before;
    QString afterRefused;
    QString afterFailed;
    // Both flags start false, so a step that is never reached fails its expectation.
    bool openAfterRefusal = false;
    bool openAfterFailure = false;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        const int docId = AddOrder(ActiveDescriptor(QStringLiteral("16/2")), QStringLiteral("TR-162-BAD"));
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder170BaseView>(edit);
            ASSERT_NE(page, nullptr);
            Fill(*page);
            // The page is checked while still correct, so that the refusals further down can be
            // put down to the spoilt field alone.
            clean = CheckedAt(edit);
            (void)CheckAndSave(edit);
        });
        // The snapshot is taken after the good save and before the window is opened again; both
        // later readings are compared with it.
        before = Rows(docId);
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder170BaseView>(edit);
            ASSERT_NE(page, nullptr);
            // Each case has a name, a step that spoils one thing, the refusals expected with their
            // text and control, and a step that puts the value back, so that the cases don't pile
            // up on each other.
            const TRefusalCase cases[] = {
                {"a 19-digit sender account in roubles",
                 [&] { TypeLine(*page->DBSchetOut, QStringLiteral("4070281000000000001")); },
                 {At(QStringLiteral("При заполнении номера счета \"4070281000000000001\" необходимо указать 20 цифр"),
                     page->DBSchetOut)},
                 [&] { TypeLine(*page->DBSchetOut, QStringLiteral("40702810000000000001")); }},
                {"a sender's bank that is not the settlement organisation",
                 [&] { TypeLine(*page->DBEdit1, QStringLiteral("044525225")); },
                 {At(QStringLiteral("Поле «БИК/BIC Банка отправителя» не совпадает с БИК/BIC расчетной организации, "
                                    "через которую осуществляется операция"),
                     page->DBEdit1)},
                 [&] { TypeLine(*page->DBEdit1, QStringLiteral("040000777")); }},
                {"no receiving side",
                 [&] {
                     // The section is emptied before its account and filled after it. Either the
                     // section identifier or the account with its section satisfies the rule, and
                     // the refusal is expected at the identifier's field, not at the two emptied
                     // here.
                     Type(*page->CESchetIn, QString());
                     Type(*page->CEDepoIn, QString());
                 },
                 {At(QStringLiteral("Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо"),
                     page->CorSectionIdentCodeEdit)},
                 [&] {
                     Type(*page->CEDepoIn, QStringLiteral("MS0000000066"));
                     Type(*page->CESchetIn, QStringLiteral("00000000000000066"));
                 }},
            };
            // Every case restores what it spoilt, so the page is back to its filled state for the
            // refused save that follows.
            unmatched << UnmatchedRefusals(edit, cases);

            // A save the check refuses: the user goes back to correct it.
            TypeLine(*page->DBSchetOut, QStringLiteral("4070281000000000001"));
            // The answer is given ahead because the question comes up inside the click on OK.
            journeyMessages.Answer(IDYES); // correct the errors
            edit.btnOk->click();
            QApplication::processEvents();
            openAfterRefusal = edit.isVisible();
            // The window is still open with the wrong account in it; the rows are read from the
            // database, where the saved account must remain.
            afterRefused = Rows(docId);

            // A save failing at the database, at the securities lines written before the body.
            TypeLine(*page->DBSchetOut, QStringLiteral("40702810000000000009"));
            // The account just typed has 20 digits again, so the check lets it pass, but it ends
            // in 09 where the saved one ends in 01. With the extra line added here, a partly kept
            // save would show in Rows().
            TKVBBatchQuery& lines = page->frmSecList1->tblSecList();
            lines.Append();
            lines.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
            lines.FieldByName(QStringLiteral("sec_dir")).SetAsString(QStringLiteral("N"));
            lines.FieldByName(QStringLiteral("sec_code")).SetAsString(QStringLiteral("S162A"));
            lines.FieldByName(QStringLiteral("quantity")).SetAsString(QStringLiteral("1"));
            lines.Post();
            page->frmSecList1->SetModified(true);
            // The trigger covers insert, update and delete, so the save fails whichever way it
            // writes the lines. It is created only now because the first save had to succeed.
            Exec(QStringLiteral("create function t162_refuse() returns trigger language plpgsql as $$ begin "
                                "raise exception 'строка отвергнута'; end $$;"
                                "create trigger t162_refuse before insert or update or delete on order_sec "
                                "for each row execute function t162_refuse()"));
            edit.btnOk->click();
            QApplication::processEvents();
            openAfterFailure = edit.isVisible();
            // The trigger goes first, since PostgreSQL won't drop a function that a trigger still
            // depends on.
            Exec(QStringLiteral("drop trigger t162_refuse on order_sec; drop function t162_refuse()"));
            afterFailed = Rows(docId);
            // A window that closed by itself has nothing left to ask, so the answer is prepared
            // only if it is still open.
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
    // Finding the trigger's own text among the messages shows that the save failed for the
    // intended reason and that the user was told.
    EXPECT_TRUE(Texts().join(QLatin1Char('\n')).contains(QStringLiteral("строка отвергнута")))
        << Texts().join(QLatin1Char('/')).toStdString();
}

// "Договор" on a 16/2 whose deal rests on a sale agreement the participant
// sent: the agreement's history window opens over the agreement's current
// transit row, read-only, under the caption naming it as sent; closed, the
// order's window goes on.
TEST_F(Order162Journey, TheAgreementBehindTheTransferOpensReadOnlyInItsHistoryWindow)
{
    bool shown = false;
    QString title;
    QString caption;
    QString agreementNumber;
    bool readOnly = false;
    bool windowGoesOn = false;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        const int docId = AddOrder(ActiveDescriptor(QStringLiteral("16/2")), QStringLiteral("TR-162-AGR"));
        const int agreement = AddOrder(86, QStringLiteral("AGR-162"));
        // The inserted row's key is needed next: the agreement's contents hang on this transit
        // row, not on the order. The row is marked current, with the program's own code as
        // originator.
        const int version = Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, originator_code, "
                                                  "store_in_kvb, encrypted, delivery_timed_out) values (%1, 'Y', "
                                                  "'%2', 'N', 'N', 'N') returning tranzit_doc_id")
                                       .arg(agreement)
                                       .arg(kJourneyOwnCode))
                                .toInt();
        // The link runs from the agreement as doc1 to the transfer as doc2. The relation type may
        // already exist, in which case the insert leaves it alone.
        Exec(QStringLiteral("insert into tranzit_doc_agr_sell (tranzit_doc_id, agreement_name, agreement_num) "
                            "values (%1, 'Купля-продажа акций', 'A-162');"
                            "insert into dd_rel_types (relation_type, description) values ('AGR_ORD', 'Договор') "
                            "on conflict do nothing;"
                            "insert into doc_doc (doc1_id, doc2_id, relation_type) values (%2, %3, 'AGR_ORD')")
                 .arg(version)
                 .arg(agreement)
                 .arg(docId));
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder170BaseView>(edit);
            ASSERT_NE(page, nullptr);
            // isHidden() asks only whether the button itself was hidden, so a parent not on screen
            // at the moment doesn't matter.
            shown = !page->OpenAgrement->isHidden();
            // The history window opens modally inside the click: a watch of
            // its own reads it and closes it.
            bool answered = false;
            // click() doesn't return until the history window closes, so code after it couldn't
            // read that window. The timer keeps firing in the modal window's event loop.
            QTimer watch;
            watch.setInterval(20);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                auto* history = qobject_cast<TfrmTranzitAgreementHistory*>(QApplication::activeModalWidget());
                // Ticks before the window is up, or while another modal window is active, do
                // nothing; the flag keeps a later tick from reading and closing it twice.
                if (answered || !history || !history->isVisible())
                    return;
                answered = true;
                title = history->windowTitle();
                caption = history->gbAgreement->title();
                // If the field is not found, the number stays empty and readOnly false, so the
                // expectations fail without a null pointer being used.
                if (auto* number = history->findChild<QLineEdit*>(QStringLiteral("agreement_num"))) {
                    agreementNumber = number->text();
                    readOnly = number->isReadOnly();
                }
                // Closing the window ends its modal loop and lets the click below return.
                history->reject();
            });
            watch.start();
            page->OpenAgrement->click();
            watch.stop();
            QApplication::processEvents();
            windowGoesOn = edit.isVisible();
            journeyMessages.Answer(IDNO); // nothing changed, nothing saved
            edit.reject();
        });
    });
    EXPECT_TRUE(shown) << "a linked agreement shows \"Договор\"";
    EXPECT_EQ(title, QStringLiteral("История изменения транзитного документа"));
    EXPECT_EQ(caption, QStringLiteral("Содержание договора - основания (отправленный)"));
    // A-162 is the number in the transit row's contents; the agreement's order was added as
    // AGR-162, so the two sources can be told apart.
    EXPECT_EQ(agreementNumber, QStringLiteral("A-162"));
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(windowGoesOn);
}

} // namespace
