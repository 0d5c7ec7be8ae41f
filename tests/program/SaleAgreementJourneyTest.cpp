// A ruble sale agreement of the later form through InstallProgram(): made
// through the new transit document dialog, its general agreement's text
// taken from the directory and viewed, the subject, the parties and the
// requisites filled on their pages, checked and saved, written as its
// exchange file against its descriptor's schema and that file printed
// through the ruble agreement's print form; received, its text goes back into
// the directory.
#include "OrderJourney.h"

#include "core/data/PgParamStatement.h"
#include "core/files/ZipUtils.h"
#include "coreui/ShellOpen.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/manager/DocManager.h"
#include "import/dialogs/NewTranzitDialog.h"
#include "pages/transit/agreements/SaleAgreementPages.h"
#include "pages/transit/agreements/SaleRequisitesFrames.h"
#include "pages/transit/agreements/SaleRequisitesPages.h"
#include "xml/XMLDocHelper.h"
#include "xml/docs/DocToXML.h"
#include "xml/preview/Html2Pdf.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

namespace {

// One constant serves both ends of the text's way: SetUp zips it into the directory, and the test
// compares it byte for byte with the file the View button hands over.
const char kAgreementRtf[] = "{\\rtf1\\ansi General agreement of the journey\\par}";

// Seeds the database for one agreement type and renders an exchange file to text. SetUp adds a
// directory text GA_J1, two counterparties and their bank requisites; the literal codes, names and
// account numbers used there come back in the test's expectations, so a change on one side needs
// the same change on the other.
class SaleAgreementJourney : public OrderJourney
{
protected:
    // The text of the PDF that the print form SELLR2 makes of the file.
    QString Printed(const QString& file)
    {
        // The style sheet comes from the database, so the agreement is printed through the form
        // installed there and not through a copy kept with the test.
        const QByteArray form =
            Scalar(QStringLiteral("select rpt_template from rpt_templates where print_form = 'SELLR2'")).toByteArray();
        // A non-fatal check, since the ASSERT macros return without a value and cannot stand in a
        // method that returns a QString. The message is cut to 60 characters because a template
        // can be long.
        EXPECT_TRUE(form.startsWith("<?xml")) << form.left(60).toStdString();
        const QString xsl = m_exchange.file(QStringLiteral("sellr2.xsl"));
        QFile out(xsl);
        if (out.open(QIODevice::WriteOnly))
            out.write(form);
        // Closing flushes the style sheet to disk; the transformation below opens it by path and
        // would otherwise risk reading an incomplete file.
        out.close();
        // The path runs from XML through the style sheet to HTML, from HTML to a laid-out
        // document, and from there to a PDF. Viewer holds a plain pointer to the local page, so
        // page has to outlive the Render call.
        TXMLDocHelper data;
        data.LoadFromFile(file, true);
        QTextDocument page;
        page.setHtml(data.TransformWithXSL(xsl));
        THtml2Pdf pdf;
        pdf.Viewer = &page;
        const QString pdfFile = m_exchange.file(QStringLiteral("sale-agreement-journey.pdf"));
        pdf.Render(pdfFile);
        // With the variable unset or empty no copy is made, and the PDF stays just in the exchange
        // folder.
        const QString keep = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
        if (!keep.isEmpty())
            QFile::copy(pdfFile, keep + QStringLiteral("/sale-agreement-journey.pdf"));
        return PdfText(pdfFile);
    }

    void SetUp() override
    {
        OrderJourney::SetUp();
        // A skip or fatal failure in the base SetUp returns from that method alone, so it is asked
        // for here before anything is written to the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        GrantTransitType(QStringLiteral("2SELL4RU"));
        LeaveOutUnbuiltPages(QStringLiteral("2SELL4RU"));
        // The directory's text of the sale type, zipped as the directory keeps it.
        QBuffer source;
        // The data is set before opening because QBuffer ignores setData on an open buffer; the
        // archive would then hold an empty entry.
        source.setData(QByteArray(kAgreementRtf));
        source.open(QIODevice::ReadOnly);
        QBuffer archive;
        archive.open(QIODevice::WriteOnly);
        // The archive travels inside the SQL text as hex and is decoded to bytes by the server, so
        // its binary content needs no quoting. Three rows make up the directory entry: the text
        // itself, its tie to the order type with the relation RUB, and its tie to the counterparty
        // T10DEP1.
        ZipStream(source, QStringLiteral("agreement.doc"), archive);
        Exec(QStringLiteral("insert into tranzit_agrement_text (agrement_code, name, status, file_text) values "
                            "('GA_J1', 'Генеральное соглашение о продаже', 'A', decode('%1', 'hex'));"
                            "insert into trzt_agr_order_rel (agrement_code, order_type_id, relation_type) values "
                            "('GA_J1', '2SELL4RU', 'RUB');"
                            "insert into trzt_agr_contragents (agrement_code, person_code) values ('GA_J1', 'T10DEP1')")
                 .arg(QString::fromLatin1(archive.data().toHex())));
        // Both parties as transit counterparties, each with its one ruble requisites entry.
        for (const auto& [code, name, account] :
             {std::tuple{"MC0001200000", "ООО Участник", "40701810000000000012"},
              std::tuple{"T10DEP1", "ООО Депонент один", "40701810000000000034"}}) {
            // The generated id is returned by the insert, because the requisites row below has to
            // refer to it.
            const int id = Scalar(QStringLiteral("insert into trzt_contragents (person_code, contragent_type, short_name, "
                                                 "full_name, location, address) values ('%1', 'D', '%1', '%2', 'Москва', "
                                                 "'Москва, ул. %1') returning trzt_contragent_id")
                                      .arg(QString::fromLatin1(code), QString::fromUtf8(name)))
                               .toInt();
            // The first arg fills both places marked %1, so bank_prop_id and person_id start out
            // with the same number; the remaining values then go to %2 to %5. The inn is the
            // account's last ten digits: 40701810000000000012 gives 0000000012.
            Exec(QStringLiteral("insert into bank_props (bank_prop_id, person_code, proper_cod, prop_curr, person_id, "
                                "person_type, pay_name, inn, bank_bic, bank_name, bank_city, pay_accoun, bank_corr) "
                                "values (%1, '%2', 'R_%2', 'R', %1, 'DO', '%3', '%5', '044525000', "
                                "'Банк расчетов', 'Москва', '%4', '30101810000000000000')")
                     .arg(id + 980000)
                     .arg(QString::fromLatin1(code), QString::fromUtf8(name), QString::fromLatin1(account),
                          QString::fromLatin1(account).right(10)));
            // Puts the counterparty's own id into person_id, which the insert had filled with the
            // shifted number. With id 7 the row is inserted as 980007 in both columns and ends as
            // bank_prop_id 980007, person_id 7.
            Exec(QStringLiteral("update bank_props set person_id = %1 where bank_prop_id = %2").arg(id).arg(id + 980000));
        }
        // An update touches existing rows alone, so both persons must already be in the database
        // when this runs.
        Exec(QStringLiteral("update persons set name = short_name, inn = '7701000001' where person_code = 'MC0001200000';"
                            "update persons set name = short_name, inn = '7701000002' where person_code = 'T10DEP1'"));
    }
};

// Makes the agreement inside Journey and collects what it sees in the locals below; nearly all of
// them are judged after Journey, when the windows are gone. An ASSERT inside a lambda leaves just
// that lambda, so the later expectations still run and report on the values gathered so far.
TEST_F(SaleAgreementJourney, ARubleAgreementIsMadeItsTextTakenAndViewedFilledCheckedWrittenAndPrinted)
{
    int docId = 0;
    QStringList pages;
    QStringList checked;
    QString status;
    QString opened;
    QByteArray viewed;
    QString sellerRequisites;
    // Starts non-empty so that a run which never reaches the validation fails; it is cleared after
    // the schema check has passed.
    QString schemaFault = QStringLiteral("(not written)");
    QString written;
    QString printed;
    QString stored;
    QString receivedStatus;
    QString receivedStatusAfter;
    bool toDirectory = false;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        // The highest document number before the dialog; a larger one afterwards shows that a new
        // document was really made.
        const int before = LastDocId();
        {
            // The script ends with the window: left alive, it would close a later one as unexpected.
            JourneyModalScript script;
            // The steps are queued before CreateNewDoc is called, since that call opens the
            // windows they answer: first the new document dialog, then the editor.
            script.Then([&](QWidget& modal) {
                auto* dialog = dynamic_cast<TfrmNewTranzit*>(&modal);
                ASSERT_NE(dialog, nullptr) << modal.metaObject()->className();
                dialog->ed_ORDER_T_ID->SetText(QStringLiteral("2SELL4RU"));
                // Lets events queued by the choice of type run before the sender field is read;
                // the own code is typed just when that field is still empty.
                QApplication::processEvents();
                if (dialog->ed_contrag_c->Text().trimmed().isEmpty())
                    dialog->ed_contrag_c->SetText(kJourneyOwnCode);
                dialog->ceRecipientCode->SetText(QStringLiteral("T10DEP1"));
                dialog->btOk->click();
                // A dialog still visible after OK has refused the input. The failure is non-fatal
                // so that reject still runs and closes the window, which would otherwise keep
                // waiting for an answer.
                if (dialog->isVisible()) {
                    ADD_FAILURE() << "the dialog stays open: " << Texts().join(QLatin1Char('/')).toStdString();
                    dialog->reject();
                }
            });
            script.Then([&](QWidget& modal) {
                auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
                ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
                edit->resize(1100, 1000);
                auto* tabs = edit->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
                ASSERT_NE(tabs, nullptr);
                for (int i = 0; i < tabs->count(); ++i)
                    pages << tabs->tabText(i);

                // The text chosen from the directory and viewed.
                auto* text = ShownPage<TfrmTrzt_arg_textView>(*edit);
                ASSERT_NE(text, nullptr);
                // The answer is set before the code is typed, so that a question raised during the
                // typing finds it.
                journeyMessages.Answer(IDYES);
                Type(*text->ceAgrementCode, QStringLiteral("GA_J1"));
                status = text->lbAccordDir->text();
                // Swaps the program that would open the file for a function that records its name
                // and reads its bytes. This before is the previous opener and hides the document
                // number of the same name outside.
                const TShellOpener before = SetShellOpener([&](const QString& file, QString&) {
                    opened = QFileInfo(file).fileName();
                    QFile shown(file);
                    if (shown.open(QIODevice::ReadOnly))
                        viewed = shown.readAll();
                    return true;
                });
                text->btnView->click();
                // The replacement refers to locals of this test, so the previous opener goes back
                // as soon as the click is done.
                SetShellOpener(before);
                Picture(*edit, QStringLiteral("sale-agreement-journey-text.png"));

                // The subject: the parties come from the header, the package is typed.
                auto* subject = ShownPage<TTrzt_Agreement_SellF>(*edit);
                ASSERT_NE(subject, nullptr);
                // The first entry spells out std::pair so that the element type can be deduced;
                // the bare braces after it follow that type.
                for (const auto& [name, typed] : {std::pair{"edSecurity", "RU000A0JX0J2"}, {"edQuantity", "100"},
                                                  {"edPrice", "1000"}, {"edDealPrice", "100000"}, {"edAmmount", "0"},
                                                  {"edValueDate", "25.12.2026"}, {"edBaseOnWith", "Устав"},
                                                  {"edBaseOnDep", "Устав"}}) {
                    auto* line = subject->Control<QLineEdit>(QLatin1String(name));
                    // A name may belong to a line edit or to a compound control that contains one.
                    // In the second case the typed lookup gives null and the inner line edit is
                    // taken; if neither exists, the assertion names the field.
                    if (!line)
                        line = subject->Control(QLatin1String(name))
                                   ? subject->Control(QLatin1String(name))->findChild<QLineEdit*>()
                                   : nullptr;
                    ASSERT_NE(line, nullptr) << name;
                    TypeLine(*line, QString::fromUtf8(typed));
                }
                // Called for both sides, as the stored row must carry MC0001200000 as the "with"
                // party and T10DEP1 as the "dep" party.
                subject->PartyChanged(QStringLiteral("with"));
                subject->PartyChanged(QStringLiteral("dep"));
                Picture(*edit, QStringLiteral("sale-agreement-journey-subject.png"));

                // The requisites: each party's one entry is taken on entering.
                auto* requisites = ShownPage<TTrzt_Agreement_Sell2F>(*edit);
                ASSERT_NE(requisites, nullptr);
                // Copied as text now, because the page belongs to the editor window and the
                // expectation is checked after that window is gone.
                sellerRequisites = requisites->With_Trzt_RekvF->TrztBankPropsF->mmBankProps->toPlainText();
                Picture(*edit, QStringLiteral("sale-agreement-journey-requisites.png"));
                checked = CheckAndSave(*edit);
            });
            DocManager().CreateNewDoc(dtTranzit, ttAgreement, dteOrder);
            EXPECT_TRUE(script.Done()) << Texts().join(QLatin1Char('/')).toStdString();
            EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
        }
        docId = LastDocId();
        ASSERT_GT(docId, before);

        // Its exchange file, as the program writes it, against its descriptor's schema.
        const QString file = m_exchange.file(QStringLiteral("sale-agreement.xml"));
        // The file is read before it is validated, so that a schema error can be reported together
        // with the XML that caused it. A thrown Exception becomes the fault text instead of ending
        // the journey.
        try {
            DocToXMLFile(docId, file, false, QStringLiteral("XML"));
            QFile xml(file);
            if (xml.open(QIODevice::ReadOnly))
                written = QString::fromUtf8(xml.readAll());
            ValidateXMLFileAgainstSchema(file, GetDocumentDescId(docId));
            schemaFault.clear();
        } catch (const Exception& e) {
            schemaFault = e.message();
        }

        // The exchange file printed through the print form of the ruble agreement.
        printed = Printed(file);

        // The agreement row and its five requisites rows as the pages stored them.
        stored = Column(QStringLiteral("select concat_ws('|', s.agrement_code, s.prop_curr, s.currency_settle, s.qty_type, "
                                    "s.price_type, s.with_deponent_code, s.dep_deponent_code, s.quantity, "
                                    "(select count(*) from trzt_agr_r_prop p where p.tranzit_doc_id = s.tranzit_doc_id)) "
                                    "from tranzit_doc_agr_sell s join tranzit_docs t on t.tranzit_doc_id = "
                                    "s.tranzit_doc_id where t.doc_id = %1 and t.is_current = 'Y'")
                         .arg(docId));

        // Received under a text the directory lacks, the agreement's text goes back into the directory.
        Exec(QStringLiteral("update documents set doc_status = 'RECEIVED' where doc_id = %1;"
                            "update tranzit_doc_agr_sell s set agrement_code = 'GA_J2', agreement_name = "
                            "'Полученное соглашение' from tranzit_docs t where t.tranzit_doc_id = s.tranzit_doc_id and "
                            "t.doc_id = %1 and t.is_current = 'Y';"
                            "insert into s_permissions (code, name) select 'AGREMTEXT', 'AGREMTEXT' where not exists "
                            "(select 1 from s_permissions where code = 'AGREMTEXT');"
                            "insert into s_perm_items (group_id, permission_id) select g.group_id, p.rec_id from "
                            "s_groups g, s_permissions p where g.group_name = 'Все разрешения' and p.code = 'AGREMTEXT'")
                 .arg(docId));
        // The document was turned into a received one with the code GA_J2, and the permission
        // granted, before the window opens, so the page is built from the changed rows.
        JourneyModalScript received;
        received.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1100, 1000);
            auto* text = ShownPage<TfrmTrzt_arg_textView>(*edit);
            ASSERT_NE(text, nullptr);
            // The status and the button's state are read before the click, which changes the
            // status.
            receivedStatus = text->lbAccordDir->text();
            toDirectory = text->btnToDirectory->isEnabled();
            journeyMessages.Answer(IDYES);
            text->btnToDirectory->click();
            receivedStatusAfter = text->lbAccordDir->text();
            edit->reject();
        });
        DocManager().ViewDoc(docId, false, false);
        // Waits up to ten seconds instead of asking at once, so the step may also run after
        // ViewDoc has returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return received.Done(); }, 10000)) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(received.unexpected.isEmpty()) << received.unexpected.join(QLatin1Char('/')).toStdString();
    });
    EXPECT_TRUE(pages.contains(QStringLiteral("Ген.соглашение"))) << pages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(pages.contains(QStringLiteral("Предмет договора"))) << pages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(pages.contains(QStringLiteral("Реквизиты"))) << pages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(status, QStringLiteral("Соответствует эталону \"GA_J1\""));
    EXPECT_TRUE(opened.startsWith(QStringLiteral("Генеральное соглашение о продаже"))) << opened.toStdString();
    // Equal bytes show that the text came through zipping, storing and unpacking unchanged.
    EXPECT_EQ(viewed, QByteArray(kAgreementRtf));
    // The account ending in 12 was seeded for MC0001200000, so finding it here ties the seller to
    // the "with" party.
    EXPECT_TRUE(sellerRequisites.contains(QStringLiteral("8.1.6 Номер счета Продавца: 40701810000000000012")))
        << sellerRequisites.toStdString();
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    // The values follow the order of the query's columns: 100 is the quantity typed on the subject
    // page and 5 the count of requisites rows. concat_ws leaves out nulls, so an unfilled column
    // shows up as a missing part.
    EXPECT_EQ(stored, QStringLiteral("GA_J1|R|RUB|UNIT|ACTU|MC0001200000|T10DEP1|100|5"));
    EXPECT_TRUE(schemaFault.isEmpty()) << schemaFault.toStdString() << "\n" << written.toStdString();
    for (const char* shown : {"Участник", "Депонент один", "ООО Участник", "ООО Депонент один", "40701810000000000012",
                              "40701810000000000034"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(shown))) << shown << "\n" << printed.toStdString();

    // GA_J2 is not in the directory at first, hence the mismatch; after the button is clicked the
    // same label has to report a match.
    EXPECT_EQ(receivedStatus, QStringLiteral("Текст в справочнике и документе расходится"));
    EXPECT_TRUE(toDirectory);
    EXPECT_TRUE(Texts().contains(QStringLiteral("Текст договора в справочнике обновлен."))) << Texts().join('/').toStdString();
    EXPECT_EQ(receivedStatusAfter, QStringLiteral("Соответствует эталону \"GA_J2\""));
    // Compares the stored archive of GA_J2 with that of GA_J1. The inner join also requires a
    // relation row for the new code: without one the query finds nothing and the expectation
    // fails.
    EXPECT_EQ(Column(QStringLiteral("select t.name || '|' || (t.file_text = (select file_text from tranzit_agrement_text "
                                    "where agrement_code = 'GA_J1'))::text || '|' || r.relation_type from "
                                    "tranzit_agrement_text t join trzt_agr_order_rel r on r.agrement_code = t.agrement_code "
                                    "where t.agrement_code = 'GA_J2'")),
              QStringLiteral("Полученное соглашение|true|RUB"));
}

} // namespace
