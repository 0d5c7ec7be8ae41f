// The payment requisites order 07 through InstallProgram(): an order of
// descriptor 210 (the new-order dialog leaves 07 out) opens on its newest
// page "07_6"; the destination is chosen, a ruble set with one securities
// line is added in the requisite dialog, the order is checked and saved,
// written by "Выгрузить" to a file that keeps to the orders' schema and reads
// back into the rows (the loader refuses 07 and changes nothing), and
// printed. Pictures of the page, its tree and clearing grid, and of the
// requisite dialog of each kind, to look at (ZELT_SCREENSHOT_DIR).
// Bad input: each refusal shows its text on the control at fault, and a save
// refused by the page or failing at the database (at the securities lines)
// leaves the order's rows as they were. The money return 16/4 is made from
// the new-order dialog on its page "164_2", saved, written to its exchange
// file (which keeps to the orders' schema and loads back into the same row)
// and printed.
#include "OrderJourney.h"

#include "core/settings/ParamStores.h"
#include "directories/requisites/CurrencyReq2.h"
#include "directories/requisites/CustomBankRequisition.h"
#include "directories/requisites/RubleRequisitions3.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/PayReqSec2.h"
#include "pages/orders-accounts/payments/Order07Page.h"
#include "pages/orders-accounts/payments/Order07SetsFrame.h"
#include "pages/orders-accounts/payments/Order164Page.h"
#include "pages/orders-accounts/payments/PaymentRequisitions2.h"
#include "xml/XMLDocHelper.h"

#include <QHelpEvent>
#include <QPushButton>
#include <QToolTip>
#include <QTreeWidget>

#include <libxml/tree.h>

namespace {

// Drives payment requisite orders through the edit window inside a running main window, then
// compares what the database, the exported file and the PDF text hold. Four tests start from an
// order row made by AddOrder, the money return from the new-order dialog. The steps run in
// callbacks nested in Journey and fill locals captured by reference, which are mostly asserted
// after Journey returns. AddRubleSet does the shared data entry, Rows takes a full snapshot for
// before-and-after comparison, and Stored and Read07 reduce the rows and the file to one short
// line each.
class Order07Journey : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        // A skip or fatal failure in the base set-up returns only from that function, so it has to
        // be tested here; otherwise the inserts below would run without the set-up they depend on.
        if (IsSkipped() || HasFatalFailure())
            return;
        PutInUse(QStringLiteral("07"), QStringLiteral("Поручение на регистрацию платежных реквизитов"));
        // The currency goes in through a select that gives no row when USD is already there, so a
        // database that has the currency does not get it twice.
        Exec(QStringLiteral("insert into securities (security_c, short_name, sec_type_07, dc, isactive) values "
                            "('S07A', 'Бумага выплаты', '1', 'KVB', 'Y');"
                            "insert into currencies (currency_code, name) select 'USD', 'Доллар США' "
                            "where not exists (select 1 from currencies where currency_code = 'USD')"));
    }

    // A ruble set added as the user adds it: the requisites typed, one line
    // with the depo account, OK. The texts shown while the dialog stayed open.
    QStringList AddRubleSet(TfrmOrder07Page& page, const QString& account)
    {
        // Gathers every sign of trouble in one list, so an empty list means that both dialogs
        // opened and that OK closed the requisite dialog. The entries in brackets are the test's
        // own markers; the rest are texts the program showed.
        QStringList refused;
        bool lineOpened = false;
        // The second callback clicks the button that opens the dialog, and the first works on it
        // while it is up. The line editor below is answered in the same way from inside this
        // callback, because its line belongs to the set still being edited.
        const bool opened = Answered<TPaymentReqForm2>(
            [&](TPaymentReqForm2& dialog) {
                TfrmRubleRequisitions3& ruble = *dialog.frmRubleReq;
                const std::pair<TkvbDBEdit*, const char*> typed[] = {
                    {ruble.edBankName, "ПАО Банк"},         {ruble.edBankCity, "Москва"},
                    {ruble.edBankBIC, "044525225"},         {ruble.edBankCorr, "30101810400000000225"},
                    {ruble.edINN, "7707083893"},            {ruble.edPayName, "Депонент один"},
                    {ruble.edPayAccoun, "40702810900000000001"},
                };
                // The texts are held as char pointers with Cyrillic among them, so they are
                // converted from UTF-8; a Latin-1 conversion would garble the bank and payer
                // names.
                for (const auto& [edit, text] : typed)
                    TypeLine(*edit, QString::fromUtf8(text));
                lineOpened = Answered<TPaymentReqSec2>(
                    [&](TPaymentReqSec2& line) {
                        Type(*line.ceDepoAccCode, account);
                        line.btOk->click();
                        QApplication::processEvents();
                    },
                    [&] { dialog.frmPayReqSec->bt_AddClick(); });
                Picture(dialog, QStringLiteral("order07-journey-ruble-set.png"));
                // Remembers how many messages there were before OK, so that only those raised by
                // this click are collected. With 3 shown earlier and 1 new, the loop below starts
                // at index 3 and takes just the new one.
                const int shown = int(journeyMessages.Messages().size());
                // Set before the click, since a question raised while the click is being handled
                // needs its answer ready by then.
                journeyMessages.Answer(IDNO);
                dialog.btOk->click();
                QApplication::processEvents();
                // Visibility tells a refusal from an accepted set: OK closes the dialog when it
                // takes the data. Messages shown while it closed normally are not reported.
                if (dialog.isVisible()) {
                    for (size_t i = size_t(shown); i < journeyMessages.Messages().size(); ++i)
                        refused << journeyMessages.Messages()[i].text;
                    // Added after the texts so that a refusal without any message still leaves the
                    // list non-empty.
                    refused << QStringLiteral("(the dialog stays open)");
                }
            },
            [&] { page.frmSets->bt_Add->click(); });
        // When the requisite dialog never appears, its callback never runs and lineOpened stays
        // false too, so both markers are returned.
        if (!opened)
            refused << QStringLiteral("(the dialog did not open)");
        if (!lineOpened)
            refused << QStringLiteral("(the line editor did not open)");
        return refused;
    }

    // Whole rows of the order's four tables as JSON, one text for each table, so that a change in
    // any column shows when two snapshots are compared. The sets and lines are aggregated in the
    // order of their keys, because without it equal data could come back in a different order and
    // look changed.
    QString Rows(int doc)
    {
        QStringList tables;
        for (const char* select :
             {"select json_agg(t)::text from orders t where t.doc_id = %1",
              "select json_agg(t)::text from order07 t where t.doc_id = %1",
              "select json_agg(t order by t.pay_req_id)::text from o07_payment_req t where t.doc_id = %1",
              "select json_agg(t order by t.pay_req_id, t.pay_req_sec_id)::text from o07_pay_req_sec t where "
              "t.doc_id = %1"})
            tables << Column(QString::fromLatin1(select).arg(doc));
        return tables.join(QLatin1Char('\n'));
    }

    // The order as its file holds it, element by element:
    // "destination/questionnaire/bank:account:line,line;...".
    static QString Read07(const QString& file)
    {
        TXMLDocHelper document;
        document.LoadFromFile(file, true);
        xmlNodePtr requisites = document.NodeByName(document.Root(), QStringLiteral("GF088"));
        // A file without the requisites element gives a marker instead of empty text, so the
        // comparison fails with a readable reason.
        if (!requisites)
            return QStringLiteral("(no GF088)");
        // The libxml child list also holds text nodes, such as the whitespace of an indented file,
        // so only element nodes are kept. A null parent gives an empty list: a file without
        // "roubles" yields no sets, and a set without "lists" yields no lines.
        const auto elements = [](xmlNodePtr parent) {
            std::vector<xmlNodePtr> found;
            for (xmlNodePtr child = parent ? parent->children : nullptr; child; child = child->next)
                if (child->type == XML_ELEMENT_NODE)
                    found.push_back(child);
            return found;
        };
        QStringList sets;
        for (xmlNodePtr set : elements(document.NodeByName(requisites, QStringLiteral("roubles")))) {
            QStringList lines;
            for (xmlNodePtr line : elements(document.NodeByName(set, QStringLiteral("lists"))))
                lines << document.GetText(line, QStringLiteral("depo_acc_c"));
            // One set becomes bank, account and its lines joined by colons, with commas between
            // the lines; the sets are joined by semicolons further down. The set typed by
            // AddRubleSet reads "044525225:40702810900000000001:MS0000000011".
            sets << QStringList{document.GetText(set, QStringLiteral("bank_bic")),
                                document.GetText(set, QStringLiteral("pay_account")), lines.join(QLatin1Char(','))}
                        .join(QLatin1Char(':'));
        }
        return QStringList{document.GetText(requisites, QStringLiteral("destination")),
                           document.GetText(requisites, QStringLiteral("person_c")), sets.join(QLatin1Char(';'))}
            .join(QLatin1Char('/'));
    }

    // The saved order on one line: destination, person and change code, then the sets in key
    // order, each with its lines. A set reads
    // "2:R:RUB:044525225:40702810900000000001:2:MS0000000011", where the first 2 numbers the set
    // and the second its line. concat_ws leaves out nulls together with their separator, so a
    // missing value shortens the text rather than leaving an empty place; an order without sets
    // ends after the change code.
    QString Stored(int doc)
    {
        return Column(QStringLiteral(
                          "select concat_ws('/', o.destinatio, o.person_cod, o.change, (select string_agg(concat_ws("
                          "':', r.pay_req_id, r.prop_curr, r.currency_c, r.bank_bic, r.pay_accoun, (select "
                          "string_agg(concat_ws(':', s.pay_req_sec_id, s.depo_acc_c), ',') from o07_pay_req_sec s "
                          "where s.doc_id = r.doc_id and s.pay_req_id = r.pay_req_id)), ';' order by r.pay_req_id) "
                          "from o07_payment_req r where r.doc_id = o.doc_id)) from order07 o where o.doc_id = %1")
                          .arg(doc));
    }
};

// Covers entry, the grid's tooltip and the save, and stops at the stored rows.
TEST_F(Order07Journey, ARubleSetIsAddedOnTheNewestPageCheckedAndSaved)
{
    QString pageId;
    QString destinationName;
    QStringList hinted;
    QStringList refused;
    QStringList checked;
    int treeSets = 0;
    const int docId = AddOrder(210, QStringLiteral("J-07"));
    Journey([&](TfrmMain& window) {
        // The own code is in place before the order opens, because the saved order is expected to
        // carry it as its person code although the test never types it.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder07Page>(edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            // The destination comes before the set, since it decides which list the page shows and
            // which kinds of set may be added; 06 goes with ruble sets.
            Type(*page->ceRekvizitAssignment, QStringLiteral("06"));
            destinationName = page->Control<QLineEdit>(QStringLiteral("edDestinationName"))->text();
            refused = AddRubleSet(*page, QStringLiteral("MS0000000011"));
            treeSets = page->frmSets->tlRequisitionList->topLevelItemCount();
            Picture(edit, QStringLiteral("order07-journey-filled.png"));
            // With "Подсказки для длинных полей" on, the set's line shows its whole text.
            QTreeWidget& tree = *page->frmSets->tlRequisitionList;
            // Off goes first, so that a tip still on the screen from the pass with hints on cannot
            // be taken for the result of the pass with hints off.
            for (const bool hints : {false, true}) {
                ParamStore()->SetPBNB(QStringLiteral("ShowGridHints"), hints);
                // The item's rectangle is in viewport coordinates, so the event goes to the
                // viewport and its global position is mapped from there. It points at the first
                // top-level item, which is the set added above. sendEvent delivers at once, so the
                // tip can be read on the next line.
                const QPoint at = tree.visualItemRect(tree.topLevelItem(0)).center();
                QHelpEvent help(QEvent::ToolTip, at, tree.viewport()->mapToGlobal(at));
                QApplication::sendEvent(tree.viewport(), &help);
                hinted << (QToolTip::isVisible() ? QToolTip::text() : QStringLiteral("(none)"));
                QToolTip::hideText();
            }
            // Leaves the setting off again for the check and whatever else runs after it.
            ParamStore()->SetPBNB(QStringLiteral("ShowGridHints"), false);
            checked = CheckAndSave(edit);
        });
    });
    EXPECT_EQ(pageId, QStringLiteral("07_6"));
    EXPECT_TRUE(destinationName.startsWith(QStringLiteral("Для выплаты доходов"))) << destinationName.toStdString();
    EXPECT_EQ(refused, QStringList());
    EXPECT_EQ(treeSets, 1);
    // An ASSERT inside a callback leaves only that callback, so these lines run even when the page
    // was not found. The size is therefore asserted before the two entries are indexed.
    ASSERT_EQ(hinted.size(), 2);
    EXPECT_EQ(hinted[0], QStringLiteral("(none)"));
    EXPECT_TRUE(hinted[1].contains(QStringLiteral("40702810900000000001"))) << hinted[1].toStdString();
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    // Only the destination, bank code, account and depo account were typed. The own code, the
    // change code I, the kind R, the currency RUB and both numbers 2 were filled in by the
    // program.
    EXPECT_EQ(Stored(docId), QStringLiteral("06/%1/I/2:R:RUB:044525225:40702810900000000001:2:MS0000000011")
                                 .arg(kJourneyOwnCode));
}

// Follows the same entry further, out to the file and the print form. The order of steps matters:
// the file is written from the saved rows, the load is tried on that file, and the printing comes
// last, after the rows have been compared.
TEST_F(Order07Journey, ARubleSetIsAddedOnTheNewestPageCheckedSavedWrittenReadBackAndPrinted)
{
    QString pageId;
    QStringList refused;
    QStringList checked;
    int treeSets = 0;
    // Starts as a marker because an empty text means that the file keeps to the schema; a run that
    // stops early must not look like a success.
    QString schemaFault = QStringLiteral("(not written)");
    QString written;
    QString loadRefusal;
    QString rowsBeforeLoad;
    QString rowsAfterLoad;
    int lastBeforeLoad = 0;
    int lastAfterLoad = 0;
    QString printed;
    const QString file = m_exchange.file(QStringLiteral("order07.xml"));
    const int docId = AddOrder(210, QStringLiteral("J-07"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder07Page>(edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            Type(*page->ceRekvizitAssignment, QStringLiteral("06"));
            refused = AddRubleSet(*page, QStringLiteral("MS0000000011"));
            treeSets = page->frmSets->tlRequisitionList->topLevelItemCount();
            Picture(edit, QStringLiteral("order07-journey-filled.png"));
            checked = CheckAndSave(edit);
        });
        schemaFault = WrittenAndChecked(window, docId, file);
        written = Read07(file);
        // The loader does not take the requisites back; its refusal changes nothing.
        rowsBeforeLoad = Rows(docId);
        // The highest document id shows whether a load added a document, which a snapshot of this
        // order's rows alone would not reveal.
        lastBeforeLoad = LastDocId();
        // The exception is the expected outcome. It is caught here so that the second snapshot and
        // the printing still run, and its text is kept as proof that the load was refused.
        try {
            LoadedBack(docId, file);
        } catch (const Exception& e) {
            loadRefusal = e.message();
        }
        // Sets the order's number to J-07 before the second snapshot, so that the comparison does
        // not turn on this column. The print form below is also expected to show that number.
        Exec(QStringLiteral("update orders set contr_d_id = 'J-07' where doc_id = %1").arg(docId));
        rowsAfterLoad = Rows(docId);
        lastAfterLoad = LastDocId();
        JourneyModalScript script;
        printed = PrintedThroughPreview(window, docId, script, QStringLiteral("order07-journey.pdf"));
    });
    EXPECT_EQ(pageId, QStringLiteral("07_6"));
    EXPECT_EQ(refused, QStringList());
    EXPECT_EQ(treeSets, 1);
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Stored(docId), QStringLiteral("06/%1/I/2:R:RUB:044525225:40702810900000000001:2:MS0000000011")
                                 .arg(kJourneyOwnCode));
    EXPECT_EQ(schemaFault, QString());
    EXPECT_EQ(written, QStringLiteral("06/%1/044525225:40702810900000000001:MS0000000011").arg(kJourneyOwnCode));
    EXPECT_FALSE(loadRefusal.isEmpty());
    EXPECT_EQ(lastAfterLoad, lastBeforeLoad);
    EXPECT_EQ(rowsAfterLoad, rowsBeforeLoad);
    // Runs of whitespace and line breaks become single spaces, so a label and its value match as
    // "БИК банка 044525225" however the PDF text splits them.
    const QString flat = printed.simplified();
    for (const QString& part :
         {QStringLiteral("Получатель KVB000000000 Депозитарий"), QStringLiteral("Исходящий № J-07"),
          QStringLiteral("Код анкеты %1").arg(kJourneyOwnCode), QStringLiteral("Назначение 06"),
          QStringLiteral("Реквизиты в рублях"), QStringLiteral("БИК банка 044525225"),
          QStringLiteral("Номер счета 40702810900000000001"), QStringLiteral("MS0000000011")})
        EXPECT_TRUE(flat.contains(part)) << part.toStdString() << "\n" << printed.toStdString();
}

// The list the destination shows, and the requisite dialog of each kind as
// its add button opens it (the destination allowing it); pictures of both to
// look at (ZELT_SCREENSHOT_DIR). A dialog cancelled drops its new set.
TEST_F(Order07Journey, EachKindOfSetOpensItsDialogAndTheDestinationShowsItsList)
{
    // One line is collected for each case and the whole list is compared once, so a failure shows
    // how all the kinds behaved and not just the first wrong one.
    QStringList shown;
    // Starts at -1 because 0 is the expected count; a run that never reached the counting would
    // otherwise pass.
    int setsLeft = -1;
    const int docId = AddOrder(210, QStringLiteral("J-07-PIC"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder07Page>(edit);
            ASSERT_NE(page, nullptr);
            TOrder07SetsFrame& sets = *page->frmSets;
            const struct
            {
                const char* destination;
                QPushButton* button;
                const char* kind;
            } cases[] = {
                {"06", sets.bt_Add, "ruble"},
                {"06", sets.bt_AddCurr, "currency"},
                {"14", sets.btnCLR, "clearing"},
                {"13", sets.btnDeregister, "deregistration"},
            };
            // Each case types its destination again before clicking, because the add button must
            // suit the destination: 14 goes with clearing and 13 with deregistration, while 06
            // serves both ruble and currency sets.
            for (const auto& c : cases) {
                const QString destination = QString::fromLatin1(c.destination);
                const QString kind = QString::fromLatin1(c.kind);
                Type(*page->ceRekvizitAssignment, destination);
                // Names the first visible list in the order tree, clearing grid, deregistration
                // grid. isVisible also needs every parent to be shown, so this works only while
                // the page is the one on display.
                const QString list = sets.tlRequisitionList->isVisible()              ? QStringLiteral("tree")
                                     : sets.pnCliringRequisition->isVisible()         ? QStringLiteral("clearing grid")
                                     : sets.pnDeregistrationRequisition->isVisible() ? QStringLiteral("deregistration grid")
                                                                                      : QStringLiteral("(no list)");
                Picture(edit, QStringLiteral("order07-page-%1.png").arg(destination));
                // Stays as it is when the dialog never opens, since only the dialog's callback
                // overwrites it.
                QString frame = QStringLiteral("(the dialog did not open)");
                Answered<TPaymentReqForm2>(
                    [&](TPaymentReqForm2& dialog) {
                        QApplication::processEvents();
                        // The frame of the set's kind, shown.
                        const TframeCustomBankRequisition* part = dialog.KindFrame();
                        // The pointer is of the base frame type, but the meta-object belongs to
                        // the actual object, so the name tells which kind of frame the dialog
                        // chose.
                        frame = part && part->isVisible() ? QString::fromLatin1(part->metaObject()->className())
                                                          : QStringLiteral("(no frame)");
                        Picture(dialog, QStringLiteral("order07-dialog-%1.png").arg(kind));
                        dialog.reject();
                    },
                    [&] { c.button->click(); });
                shown << QStringLiteral("%1: %2, %3 dialog shows %4").arg(destination, list, kind, frame);
            }
            // Counted after all four dialogs were cancelled and before the window closes, while
            // the page's data set still holds what they left behind.
            setsLeft = page->qrPayReq().RecordCount();
            journeyMessages.Answer(IDNO); // the changes are not saved
            edit.reject();
        });
    });
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("06: tree, ruble dialog shows TfrmRubleRequisitions3"),
                           QStringLiteral("06: tree, currency dialog shows TfrmCurrencyReq2"),
                           QStringLiteral("14: clearing grid, clearing dialog shows TfrmCliringRequisition"),
                           QStringLiteral("13: deregistration grid, deregistration dialog shows "
                                          "TfrmDeregistrationRequisition")}))
        << shown.join(QLatin1Char('\n')).toStdString() << "\n" << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(setsLeft, 0);
}

// Three stages on one open window: the check by itself, a save stopped by the check, and a save
// stopped by the database. Each stage prepares the next, so their order cannot be changed freely.
TEST_F(Order07Journey, EachRefusalShowsItsTextAndARefusedOrFailedSaveKeepsTheOrder)
{
    QStringList noSet;
    QStringList noDestination;
    QString before;
    QString afterRefused;
    QString afterFailed;
    bool openAfterRefusal = false;
    bool openAfterFailure = false;
    const int docId = AddOrder(210, QStringLiteral("J-07-BAD"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        // Taken before the window opens, so a change written merely by opening the order would
        // show in the comparisons as well.
        before = Rows(docId);
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder07Page>(edit);
            ASSERT_NE(page, nullptr);
            // The first check sees an order with no destination, the second one with a destination
            // but no set. Typing 06 between them lets the refusal for the missing set be looked
            // for on its own.
            noDestination = CheckedAt(edit);
            Type(*page->ceRekvizitAssignment, QStringLiteral("06"));
            noSet = CheckedAt(edit);

            // A save the check refuses: the user goes back to correct it.
            journeyMessages.Answer(IDYES);
            edit.btnOk->click();
            QApplication::processEvents();
            openAfterRefusal = edit.isVisible();
            afterRefused = Rows(docId);

            // A save failing at the database, at the lines written after the sets.
            AddRubleSet(*page, QStringLiteral("MS0000000011"));
            // The trigger is created only after the set has been entered, so it meets nothing but
            // the save. It fires for each line row, and by then the set has already been written;
            // unchanged rows afterwards therefore prove that the earlier writes were rolled back
            // too.
            Exec(QStringLiteral("create function t07_refuse() returns trigger language plpgsql as $$ begin "
                                "raise exception 'строка отвергнута'; end $$;"
                                "create trigger t07_refuse before insert or update or delete on o07_pay_req_sec "
                                "for each row execute function t07_refuse()"));
            edit.btnOk->click();
            QApplication::processEvents();
            openAfterFailure = edit.isVisible();
            // The trigger goes before its function, because PostgreSQL refuses to drop a function
            // that a trigger still depends on.
            Exec(QStringLiteral("drop trigger t07_refuse on o07_pay_req_sec; drop function t07_refuse()"));
            afterFailed = Rows(docId);
            // A save that went through would have closed the window already; only a window still
            // open needs the answer about unsaved changes and the reject.
            if (edit.isVisible()) {
                journeyMessages.Answer(IDNO); // the changes are not saved
                edit.reject();
            }
        });
    });
    // Each entry reads "text @ control/parent", so the test fixes the place of the message as well
    // as its wording. Only membership is tested, which leaves room for other refusals in the same
    // check.
    EXPECT_TRUE(noDestination.contains(QStringLiteral("%1 @ ceRekvizitAssignment/pnHead")
                                           .arg(RequiredFieldMessage(QStringLiteral("Назначение")))))
        << noDestination.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(noSet.contains(QStringLiteral("Должна быть хотя бы одна строка с реквизитами @ grdPaymentReq/frmSets")))
        << noSet.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(afterRefused, before);
    EXPECT_TRUE(openAfterFailure) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(afterFailed, before);
    // The text raised by the trigger has to reach the user in a message, which also shows that the
    // save failed for the reason set up here.
    EXPECT_TRUE(Texts().join(QLatin1Char('\n')).contains(QStringLiteral("строка отвергнута")))
        << Texts().join(QLatin1Char('/')).toStdString();
}

// Unlike order 07, this type can be loaded back, so the round trip is judged by comparing the
// stored row with that of a second document made from the file.
TEST_F(Order07Journey, AMoneyReturnIsMadeFromTheNewOrderDialogWrittenLoadedBackAndPrinted)
{
    PutInUse(QStringLiteral("16/4"), QStringLiteral("Поручение на возврат денежных средств"));
    // One query serves both the original and the loaded copy; the %1 is filled in with each
    // document's id later.
    const QString columns = QStringLiteral(
        "select concat_ws('|', period, bic, facial_acc, payment_su, currency_c, ow_acc_n1, ow_acc, ow_b_swift, "
        "rep_form) from order164 where doc_id = %1");
    // The dialog does not hand back the id of the order it makes, so the new order is recognised
    // by the highest id having grown past this one.
    const int before = LastDocId();
    QString pageId;
    QStringList checked;
    QString schemaFault = QStringLiteral("(not written)");
    QString printed;
    int docId = 0;
    int copy = 0;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        MadeFromNewOrderDialog(window, QStringLiteral("16/4"), [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder164Page>(edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            Type(*page->ceCurrencyCode, QStringLiteral("USD"));
            TypeLine(*page->edBic, QStringLiteral("CHASUS33"));
            TypeLine(*page->DBEdit2, QStringLiteral("40817840000000000164"));
            TypeLine(*page->edPayment_su, QStringLiteral("1500.75"));
            TfrmCurrencyReq2& currency = *page->FrmCurrencyReq;
            // The beneficiary named by name asks for its address.
            TypeLine(*currency.edOwAccN1, QStringLiteral("Receiver Ltd"));
            TypeLine(*currency.edOwAddr1, QStringLiteral("New York, 10001"));
            TypeLine(*currency.edOwAcc, QStringLiteral("US0012345164"));
            TypeLine(*currency.edOwBSwift, QStringLiteral("CHASUS33"));
            Picture(edit, QStringLiteral("order164-journey-filled.png"));
            checked = CheckAndSave(edit);
        });
        docId = LastDocId();
        // Without a new document the steps below would write and print some earlier one, so the
        // callback stops here.
        ASSERT_GT(docId, before);
        const QString file = m_exchange.file(QStringLiteral("order164.xml"));
        schemaFault = WrittenAndChecked(window, docId, file);
        copy = LoadedBack(docId, file);
        JourneyModalScript preview;
        printed = PrintedThroughPreview(window, docId, preview, QStringLiteral("order164.pdf"));
    });
    EXPECT_EQ(pageId, QStringLiteral("164_2"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    // The values typed on the page come back in the order of the query's columns: 1500.75 is the
    // payment sum, and CHASUS33 appears twice because it was typed in two fields. The leading Q
    // and the closing 1 were not typed by the test.
    EXPECT_EQ(Column(columns.arg(docId)),
              QStringLiteral("Q|CHASUS33|40817840000000000164|1500.75|USD|Receiver Ltd|US0012345164|CHASUS33|1"));
    EXPECT_EQ(schemaFault, QString());
    // The copy must be a later document than the original; otherwise the next comparison could set
    // a row against itself and prove nothing.
    ASSERT_GT(copy, docId);
    EXPECT_EQ(Column(columns.arg(copy)), Column(columns.arg(docId)));
    for (const char* part : {"Получатель KVB000000000 Депозитарий", "Код операции 16/4", "Сумма платежа 1500.75", "Код валюты USD", "Лицевой счет 40817840000000000164",
                             "Номер счета US0012345164"})
        EXPECT_TRUE(printed.simplified().contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

} // namespace
