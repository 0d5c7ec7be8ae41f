// A dealer's report's way through InstallProgram(): the report made for the
// test is opened from the list in the edit window, two payments and three
// owners are added on "Отчет Дилера" through the payment and owner dialogs,
// the report is checked and saved, and its exchange file is written by the
// document manager's route and read back.
#include "OrderJourney.h"

#include "documents/rows/ChangeLog.h"
#include "documents/transit/TranzitCreation.h"
#include "editing/controls/DateEdits.h"
#include "pages/transit/redemption/RedemptReportView.h"
#include "pages/transit/redemption/RedemptionDialogs.h"
#include "xml/XMLDocHelper.h"
#include "xml/docs/DocToXML.h"

#include <QTreeWidget>

#include <libxml/tree.h>

namespace {

// Both helpers hand back their complaints as a list instead of asserting, so a dialog that
// misbehaves doesn't stop the later steps and the test can print everything that went wrong
// together.
class RedemptionReportJourney : public OrderJourney
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the two calls at the end work on what it sets up. A
        // skip or fatal failure inside it returns only from the base method, so it has to be
        // tested for here before going on.
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        GrantTransitType(QStringLiteral("4DLOTCH"));
        LeaveOutUnbuiltPages(QStringLiteral("4DLOTCH"));
    }

    // A payment added as the user adds it: "Добавить информацию о выплате", the dialog filled, OK.
    QStringList AddPayment(TfrmRedemptReportView& page, const QString& regNum, const QString& type)
    {
        // Stays empty when the dialog opened and OK closed it. Appending an empty list adds
        // nothing to the caller's list, so an empty total means that no step was refused.
        QStringList refused;
        // The first lambda fills in the dialog, the second makes the click that opens it. The
        // result tells whether a dialog of this type was answered.
        const bool answered = Answered<Trd_PaymentsF>(
            [&](Trd_PaymentsF& dialog) {
                TypeLine(*dialog.edCbDocDate, QStringLiteral("10.12.2026"));
                Choose(*dialog.cbPaymentType, type);
                TypeLine(*dialog.edPaymentDate, QStringLiteral("01.12.2026"));
                TypeLine(*dialog.edStateRegNum, regNum);
                // The separator comes from the current locale, so the field gets "35.12" or
                // "35,12", as a user there would type it.
                TypeLine(*dialog.edPaymentPerBond, QStringLiteral("35") + QLocale().decimalPoint() + QStringLiteral("12"));
                TypeLine(*dialog.edCouponNumber, QStringLiteral("4"));
                TypeLine(*dialog.edDealerName, QStringLiteral("ООО Дилер"));
                TypeLine(*dialog.edDealerCode, QStringLiteral("DL01"));
                dialog.btOk->click();
                // Lets the events queued by the click run before visibility is read. A dialog
                // still visible after that did not accept its input.
                QApplication::processEvents();
                if (dialog.isVisible())
                    refused << QStringLiteral("(the payment dialog stays open)");
            },
            [&] { page.btAddPayment->click(); });
        if (!answered)
            refused << QStringLiteral("(no payment dialog opened)");
        return refused;
    }

    // Adds one owner to the payment with the given index, counted from zero: index 0 is the
    // payment stored with payment_id 1. The owners differ only in name and amount; the other
    // fields are the same for each.
    QStringList AddOwner(TfrmRedemptReportView& page, int payment, const QString& name, const QString& amount)
    {
        QStringList refused;
        // The click on the add button carries no payment, so the focus has to be on the right one
        // first. Without this the owner could land under whichever node was focused last.
        page.FocusNode(-1, payment);
        const bool answered = Answered<Trd_OwnersF>(
            [&](Trd_OwnersF& dialog) {
                TypeLine(*dialog.edOwnerName, name);
                TypeLine(*dialog.edOwnerCode, QStringLiteral("OWN-1"));
                TypeLine(*dialog.edInn, QStringLiteral("7701234567"));
                TypeLine(*dialog.edDepoAccount, QStringLiteral("ACC-1"));
                TypeLine(*dialog.edSecQuantity, QStringLiteral("10"));
                TypeLine(*dialog.edPaymentAmount, amount);
                Choose(*dialog.cbRemark, QStringLiteral("не выплачивается, арестовано"));
                dialog.btOk->click();
                QApplication::processEvents();
                if (dialog.isVisible())
                    refused << QStringLiteral("(the owner dialog stays open)");
            },
            [&] { page.btAddOwner->click(); });
        if (!answered)
            refused << QStringLiteral("(no owner dialog opened)");
        return refused;
    }
};

// The lambdas only gather results into these lists, and most expectations follow after the
// journey. A failed ASSERT inside a lambda leaves just that lambda, so the lists then stay empty
// and the later checks fail as well.
TEST_F(RedemptionReportJourney, AReportIsFilledInTheEditWindowCheckedSavedAndWritten)
{
    QStringList pages;
    QStringList refused;
    QStringList checked;
    QStringList tree;
    QStringList stored;
    QStringList written;
    QString writeFault;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        TNewTranzitDoc made;
        made.OrderType = QStringLiteral("4DLOTCH");
        made.OriginatorCode = kJourneyOwnCode;
        made.RecipientCode = QStringLiteral("T10DEP1");
        made.DateText = QStringLiteral("16.12.2026");
        made.Number = QStringLiteral("DL-1");
        const TCreatedTranzitDoc doc = CreateTranzitDoc(made);
        ASSERT_GT(doc.DocId, 0);
        // Made by the user who runs the program, as the new-document dialog records it.
        Exec(QStringLiteral("update documents set user_created = 'Y' where doc_id = %1").arg(doc.DocId));
        AddChangeLog(doc.DocId, LoggedInUserId(), QStringLiteral("CREATEDOC"));
        const int category = ListingCategory(doc.DocId);
        // The open action further down is given no document id, so the new report has to be
        // brought up in the list beforehand.
        ASSERT_TRUE(ShowInList(window, doc.DocId, category)) << "category " << category;

        // The step is queued before the action that opens the edit window is triggered, since it
        // has to be ready when the modal window appears.
        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1100, 900);
            auto* tabs = edit->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            ASSERT_NE(tabs, nullptr);
            for (int i = 0; i < tabs->count(); ++i)
                pages << tabs->tabText(i);
            auto* page = edit->findChild<TfrmRedemptReportView*>();
            ASSERT_NE(page, nullptr);
            // The page may be the tab's own widget or lie deeper inside it, so both cases are
            // tried. Its tab is made current before the buttons on it are clicked.
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
                    tabs->setCurrentIndex(i);
            QApplication::processEvents();
            const QString point = QLocale().decimalPoint();
            // The amounts are chosen so that the totals can be told apart: the first payment's
            // owners give 100.5 + 200 = 300.5, the second's single owner gives 15.75. These totals
            // are expected later in the database and in the file.
            refused << AddPayment(*page, QStringLiteral("4-01-11111-A"), QStringLiteral("выплата купонного дохода"));
            refused << AddOwner(*page, 0, QStringLiteral("ООО Первый"), QStringLiteral("100") + point + QStringLiteral("5"));
            refused << AddOwner(*page, 0, QStringLiteral("АО Второй"), QStringLiteral("200"));
            refused << AddPayment(*page, QStringLiteral("4-02-22222-B"), QStringLiteral("погашение"));
            refused << AddOwner(*page, 1, QStringLiteral("Иванов Иван Иванович"), QStringLiteral("15") + point + QStringLiteral("75"));
            // One line for each payment and an indented one for each of its owners: 2 + 3 = 5
            // lines.
            for (int i = 0; i < page->tlDoc->topLevelItemCount(); ++i) {
                QTreeWidgetItem* top = page->tlDoc->topLevelItem(i);
                tree << top->text(0) + QLatin1Char('|') + top->text(3);
                for (int j = 0; j < top->childCount(); ++j)
                    tree << QStringLiteral("  ") + top->child(j)->text(1);
            }
            Picture(*edit, QStringLiteral("redemption-journey-page.png"));
            checked = CheckAndSave(*edit);
        });
        Trigger(window, "acOpenDoc");
        // Waits up to 20 seconds for the scripted step to finish. The script and the variables it
        // captures by reference must outlive that step.
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 20000)) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();

        // Payments are joined with '|' and then split into one string each; both aggregates are
        // ordered, so the comparison doesn't depend on row order. A payment without owners would
        // make its whole string null, which string_agg skips, so it would show up as a missing
        // entry.
        stored = Column(QStringLiteral("select string_agg(p.payment_id || ':' || p.state_reg_num || ':' || p.pnonpayment_amount "
                                       "|| ':' || (select string_agg(o.owner_id || '=' || o.owner_name, ',' order by o.owner_id) "
                                       "from rd_owners o where o.tranzit_doc_id = p.tranzit_doc_id and o.payment_id = "
                                       "p.payment_id), '|' order by p.payment_id) from rd_payments p where p.tranzit_doc_id = %1")
                            .arg(doc.TranzitDocId))
                     .split(QLatin1Char('|'));

        const QString file = m_exchange.file(QStringLiteral("redemption.xml"));
        // The message is kept and compared with an empty string at the end, so a failed export is
        // reported with its reason and the remaining checks still run.
        try {
            DocToXMLFile(doc.DocId, file, false, QStringLiteral("XML"));
        } catch (const Exception& e) {
            writeFault = e.message();
        }
        TXMLDocHelper xml;
        xml.LoadFromFile(file);
        // A file that doesn't load leaves root null and the list empty, which the size check below
        // turns into a failure.
        xmlNodePtr root = xml.LoadWithoutErrors() ? xml.Root() : nullptr;
        if (root) {
            written << QString::fromUtf8(reinterpret_cast<const char*>(root->name));
            // Text nodes, such as the line breaks between elements, are passed over. The list
            // becomes the root's name plus one entry for each child element, three for two
            // payments.
            for (xmlNodePtr payment = root->children; payment; payment = payment->next)
                if (payment->type == XML_ELEMENT_NODE) {
                    // Returns a newly allocated string with the text of the element and all its
                    // descendants, which the caller must release with xmlFree. Attribute values
                    // are not part of it.
                    xmlChar* text = xmlNodeGetContent(payment);
                    written << QString::fromUtf8(reinterpret_cast<const char*>(text)).simplified();
                    xmlFree(text);
                }
        }
    });
    EXPECT_TRUE(pages.contains(QStringLiteral("Отчет Дилера"))) << pages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(refused.isEmpty()) << refused.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(tree.size(), 5) << tree.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    // The number before each '=' is the owner_id, which starts again at 1 within the second
    // payment.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("1:4-01-11111-A:300.5:1=ООО Первый,2=АО Второй"),
                                   QStringLiteral("2:4-02-22222-B:15.75:1=Иванов Иван Иванович")}))
        << stored.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(writeFault.toStdString(), std::string());
    // Fatal on purpose: the lines below index entries 0 to 2, which would be out of range in a
    // shorter list.
    ASSERT_EQ(written.size(), 3) << written.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(written[0], QStringLiteral("redemption_report"));
    // Only presence is checked, because the element's text runs together without field names. The
    // amount is expected with a dot, whatever separator was typed.
    for (const char* part : {"4-01-11111-A", "ООО Первый", "АО Второй", "300.5"})
        EXPECT_TRUE(written[1].contains(QString::fromUtf8(part))) << part << " in " << written[1].toStdString();
    for (const char* part : {"4-02-22222-B", "Иванов Иван Иванович", "15.75"})
        EXPECT_TRUE(written[2].contains(QString::fromUtf8(part))) << part << " in " << written[2].toStdString();
}

} // namespace
