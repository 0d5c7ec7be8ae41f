// A treasury extract's way through InstallProgram(): "Выписка по депозитным
// счетам" of the create menu makes it through the new transit document
// dialog; its four blocks are typed into and two operations added through
// the list's editor on the extract page, checked and saved; signing writes its file from the row onto the
// file page, the send run leaves the package in the exchange folder, and
// the list's "Просмотр" shows its print form with the totals.
#include "OrderJourney.h"

#include "documents/lookups/DocFormatLookups.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/window/OrderEditorFactory.h"
#include "import/dialogs/NewTranzitDialog.h"
#include "pages/transit/fkextract/FkotchOperations.h"
#include "pages/transit/fkextract/FkotchPages.h"

#include <QLocale>
#include <QTreeWidget>

namespace {

// Takes a treasury extract from the menu action to a signed package and a printed form in one
// Journey() run. The queued modal steps fill the new document dialog and then the edit window,
// where AddOperation() opens a further editor for each operation. The list actions sign and send
// the saved document, and its package is opened to validate the extract against the schema.
// Results gather in locals captured by reference and are mostly compared after the run, so one
// failed step still leaves the others reported.
class FkExtractJourney : public OrderJourney
{
protected:
    void SetUp() override
    {
        // A skip or fatal failure in the base set-up returns only from that function, so it is
        // asked for here before the database is touched further.
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        GrantTransitType(QStringLiteral("4FKOTCH"));
        LeaveOutUnbuiltPages(QStringLiteral("4FKOTCH"));
    }

    // One operation as the user adds it: the list's "Добавить" opens the
    // operation editor, the type is chosen there, the rest typed, OK pressed.
    // The texts shown when the editor stayed open.
    QStringList AddOperation(TFkotchExtractDepositFrame& deposit, const QString& type, const char* number,
                                    const QString& sum, const QString& picture = QString())
    {
        // Stays empty when the operation was taken; the caller needs no other sign of success.
        QStringList refused;
        // The first lambda works on the editor, the second makes the click that opens it. The
        // handler is passed along with the click because the editor has to be answered while it is
        // open.
        const bool answered = Answered<TFkotchAccountOperationForm>(
            [&](TFkotchAccountOperationForm& form) {
                TypeLine(*form.DocumentNumberEdit, QString::fromLatin1(number));
                TypeLine(*form.CorrAccountEdit, QStringLiteral("30101810400000000225"));
                TypeLine(*form.OperationSumEdit, sum);
                Choose(*form.OperationTypeComboBox, type);
                TypeLine(*form.SeparateAccountEdit, QStringLiteral("05951000001"));
                TypeLine(*form.DepositDocNumEdit, QStringLiteral("Д-12"));
                TypeLine(*form.DepositDocDateEdit, QStringLiteral("20.11.2026"));
                // Pictured before OK, while the filled editor is still on the screen.
                if (!picture.isEmpty())
                    Picture(form, picture);
                // The number of messages just before OK, so that only those this press caused are
                // reported: with 3 before and 5 after, the loop takes indexes 3 and 4.
                const int shown = int(journeyMessages.Messages().size());
                form.btOk->click();
                QApplication::processEvents();
                if (form.isVisible()) {
                    for (size_t i = size_t(shown); i < journeyMessages.Messages().size(); ++i)
                        refused << journeyMessages.Messages()[i].text;
                    // Added even when no message was shown, so an editor that stays open without a
                    // word still counts as a refusal.
                    refused << QStringLiteral("(the editor stays open)");
                }
            },
            [&] { deposit.AccountOperationListFrame->bt_Add->click(); });
        if (!answered)
            refused << QStringLiteral("(no operation editor opened)");
        return refused;
    }
};

TEST_F(FkExtractJourney, AnExtractIsMadeFromTheMenuFilledCheckedSignedAndSent)
{
    int docId = 0;
    QStringList pages;
    QStringList checked;
    QStringList statuses;
    QStringList sent;
    QString extractName;
    // Starts as a fault and is cleared only after a successful validation, so a package that lacks
    // the extract cannot pass.
    QString schemaFault = QStringLiteral("(no extract in the package)");
    QString stored;
    QStringList entries;
    QString printed;
    QStringList refused;
    int operations = 0;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        SetExchangeFolders(m_exchange);
        ScopedDialogRunner runner(AnswerJourneyKeyPassword);

        const int before = LastDocId();
        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* dialog = dynamic_cast<TfrmNewTranzit*>(&modal);
            ASSERT_NE(dialog, nullptr) << modal.metaObject()->className();
            // A recipient the dialog already offers is kept; the code is typed only into an empty
            // field.
            if (dialog->ceRecipientCode->Text().trimmed().isEmpty())
                dialog->ceRecipientCode->SetText(QStringLiteral("T10DEP1"));
            dialog->btOk->click();
            if (dialog->isVisible()) {
                // ADD_FAILURE does not return, unlike ASSERT, so the reject() below is still
                // reached and the modal dialog ends.
                ADD_FAILURE() << "the dialog stays open: " << Texts().join(QLatin1Char('/')).toStdString();
                dialog->reject();
            }
        });
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1100, 900);
            auto* tabs = edit->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            ASSERT_NE(tabs, nullptr);
            for (int i = 0; i < tabs->count(); ++i)
                pages << tabs->tabText(i);
            auto* page = edit->findChild<TFkotchContainerFrame*>();
            ASSERT_NE(page, nullptr);
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
                    tabs->setCurrentIndex(i);
            QApplication::processEvents();
            // The typed values need a row to go into, so the page must already have one.
            ASSERT_FALSE(page->tblOrder().IsEmpty());
            // The blocks typed into as the user does.
            const std::pair<const char*, const char*> typed[] = {
                {"SenderDocIdEdit", "SD-1"},
                {"CreditInstitutionAccountEdit", "40105810000000000001"},
                {"CreditInstitutionAccountNameEdit", "Депозитный счет"},
                {"ImplementerNameEdit", "Иванова А. А."},
                {"ImplementerPhoneFaxEmailEdit", "+7 495 000-00-00"},
            };
            // The names are looked up as the page's controls; a renamed control stops the step
            // here with its name in the message.
            for (const auto& [name, text] : typed) {
                auto* line = page->Control<QLineEdit>(QLatin1String(name));
                ASSERT_NE(line, nullptr) << name;
                TypeLine(*line, QString::fromUtf8(text));
            }
            auto& deposit = *page->Deposit();
            // The sums are typed with the separator of the current locale, "750,50" or "750.50"; a
            // fixed one would suit only some machines.
            const QString point = QLocale().decimalPoint();
            // The opening balance for the printed total: 1000 + 750.50 placed - 250.25 returned =
            // 1500.25, the figure expected in the print form.
            TypeLine(*deposit.AccountIncomeBalanceEdit, QStringLiteral("1000"));
            // Appending an empty list adds nothing, so refused stays empty as long as both
            // operations are taken.
            refused << AddOperation(deposit, QStringLiteral("KA - Размещение (зачисление)"), "1",
                                    QStringLiteral("750") + point + QStringLiteral("50"),
                                    QStringLiteral("fk-extract-journey-operation.png"));
            refused << AddOperation(deposit, QStringLiteral("DR - Возврат"), "2",
                                    QStringLiteral("250") + point + QStringLiteral("25"));
            // Counted while the edit window is open, since the query is reached through its page.
            operations = deposit.AccountOperationsQuery().RecordCount();
            // Index 3 is the fourth top-level entry of the navigator; it is made current for the
            // picture that follows.
            page->NavigatorTreeView->setCurrentItem(page->NavigatorTreeView->topLevelItem(3));
            QApplication::processEvents();
            Picture(*edit, QStringLiteral("fk-extract-journey-page.png"));
            // Comes last in the step: the values, the operation count and the picture have to be
            // taken before the window is saved and closed.
            checked = CheckAndSave(*edit);
        });
        Trigger(window, "acCreateNewExtractForFK");
        EXPECT_TRUE(script.Done()) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
        docId = LastDocId();
        ASSERT_GT(docId, before);
        // Only the current version is asked for, so the name belongs to the row that is signed
        // below.
        extractName = Column(QStringLiteral("select f.doc_name from tranzit_4fkotch f join tranzit_docs t on "
                                            "t.tranzit_doc_id = f.tranzit_doc_id where t.doc_id = %1 and t.is_current = 'Y'")
                                 .arg(docId));

        const int category = ListingCategory(docId);
        ASSERT_TRUE(ShowInList(window, docId, category)) << "category " << category;
        statuses << SignedAndSent(window, docId, script, sent);
        // the file written from the row at signing is the version's, under the name the row gives
        stored = Column(QStringLiteral("select string_agg(f.file_name || '>' || d.sendfilename, ',') from "
                                       "tranzit_files_dtl d join files f on f.file_id = d.file_id join tranzit_docs t on "
                                       "t.tranzit_doc_id = d.tranzit_doc_id where t.doc_id = %1 and t.is_current = 'Y'")
                            .arg(docId));
        // Takes what follows the ">" of "name>sendname". Two files would give "b,c>d", which
        // matches no entry, so schemaFault would keep its first text.
        const QString sendName = stored.section(QLatin1Char('>'), 1);
        if (sent.size() == 1) {
            const QMap<QString, QByteArray> opened = OpenPackage(m_exchange.file(QStringLiteral("out/")) + sent[0]);
            entries = opened.keys();
            for (auto it = opened.cbegin(); it != opened.cend(); ++it) {
                // Without a send name nothing can be matched, and every entry is passed over. The
                // names are compared without regard to case.
                if (sendName.isEmpty() || it.key().compare(sendName, Qt::CaseInsensitive) != 0)
                    continue;
                QByteArray xml;
                // The entry is a signed envelope; the schema check below reads extract.xml, so
                // this call has to come first.
                ReadSignedXml(it.value(), m_exchange.file(QStringLiteral("extract.p7")),
                              m_exchange.file(QStringLiteral("extract.xml")), xml);
                // The fault is kept as text rather than ending the run, so the printing below is
                // still tried and the reason appears with the list of entries.
                try {
                    ValidateXMLFileAgainstSchema(m_exchange.file(QStringLiteral("extract.xml")), GetDocumentDescId(docId));
                    schemaFault.clear();
                } catch (const Exception& e) {
                    schemaFault = e.message();
                }
            }
        }

        // Printed from the list through the extract's print form.
        ASSERT_TRUE(ShowInList(window, docId, ListingCategory(docId))) << "category " << ListingCategory(docId);
        // Taken inside the run because the preview is opened from the list of the running program.
        printed = PreviewedPdf(window, script, QStringLiteral("fk-extract-journey.pdf"));
    });
    EXPECT_TRUE(refused.isEmpty()) << refused.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(operations, 2);
    EXPECT_TRUE(pages.contains(QStringLiteral("Выписка по депозитным счетам"))) << pages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    // the file written from the row at signing is the document's file
    EXPECT_EQ(stored.section(QLatin1Char('>'), 0, 0), extractName) << stored.toStdString();
    // The status after sending is left open: the text searched for ends right behind "acSendDoc:",
    // so only the step from signing to SEND is fixed.
    EXPECT_TRUE(statuses.join(QLatin1Char(' ')).contains(QStringLiteral("acSignDoc:SEND acSendDoc:")))
        << statuses.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(sent.size(), 1) << Texts().join(QLatin1Char('/')).toStdString();
    // Empty only if one package went out, it held an entry under the send name, and that entry
    // passed the schema.
    EXPECT_EQ(schemaFault.toStdString(), std::string()) << entries.join(QLatin1Char('/')).toStdString();
    // the print form shows the totals the pages computed
    for (const char* part : {"Выписка по депозитным счетам Федерального казначейства", "SD-1", "TRROSKAZNA01",
                             "Входящий остаток по счету", "1000.00", "250.25", "750.50", "1500.25", "Иванова А. А."})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part)))
            << part << "\n" << printed.toStdString() << "\n" << Texts().join(QLatin1Char('/')).toStdString();
}

} // namespace
