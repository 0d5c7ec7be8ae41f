// The registrar's instruction to deliver made through InstallProgram(): the
// new-transit-document dialog makes a 4RESTR01 of format FRD_11_01, which
// opens on its transit page and "pg_InstToDeliver2", and one of FCDR_13_01 on
// "Pg_InstToDeliver3" with its issuer block, and the central depository's
// 4RESTR39 of FCDR_13_01 on "pg_InstToDeliverV02_2" with an owner and an
// encumbrance; the security is chosen,
// the parties, their documents and a basis are filled; the document checks
// clean and is saved, is written by DocToXMLFile to a file valid against the
// format's schema, and its registrar form prints the security and both
// parties to a PDF.
#include "OrderJourney.h"

#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "core/text/CodePages.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/frames/PgAuthorizationDoc2.h"
#include "editing/window/OrderEditorFactory.h"
#include "import/dialogs/NewTranzitDialog.h"
#include "pages/transit/instruction/InstToDeliverPage.h"
#include "program/InstallProgram.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"
#include "xml/XSDContainer.h"
#include "xml/docs/DocToXML.h"
#include "xml/preview/Html2Pdf.h"

#include <QComboBox>
#include <QStringList>

#include <functional>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextDocument>

#include "EditWindowAnswers.h"

namespace {

// This one code is the registrar's person row, the registrator_code of both securities and the
// recipient typed into the dialog, so changing it in one of these places alone breaks the link
// between them.
const QString kInstructionRegistrar = QStringLiteral("REG000000001");

// Adds to OrderJourney the reference rows an instruction needs, and helpers that fill the open
// page through its data sets, write and validate the saved document, and read back the text of its
// printed form. The helpers use the program's database and the exchange folder, so they need the
// base SetUp() to have run.
class InstToDeliverJourney : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        // A skip or fatal failure raised in the base SetUp() returns from that function alone, so
        // it has to be asked for here, or the inserts below would run without a prepared database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The rows go in from the referenced to the referring: the registrar and the issuer come
        // before the securities that name them by code. The two securities share name,
        // registration number and ISIN and differ in type_nd and date_begin_nd, so one set of
        // expectations serves whichever is chosen. The not exists and on conflict clauses let the
        // right, the registrar and the issuer be there already.
        Exec(QStringLiteral("insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
                            "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' "
                            "and r.doc_type = 'TRANZIT' and r.order_type_id = '4RESTR01' and not exists (select 1 from "
                            "s_users_doc_rights x where x.group_id = g.group_id and x.doc_type_code_rec_id = r.rec_id);"
                            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
                            "('%1', 'АО Регистратор', 'N', 'N', 'N') on conflict do nothing;"
                            "insert into issuers (person_code, short_name, name, fcsm_code) values ('ISSJ1', "
                            "'Эмитент-Журнал', 'АО Эмитент-Журнал', '00001-A') on conflict do nothing;"
                            "insert into securities (security_c, short_name, issuer_code, registrator_code, issue_type, "
                            "issue_category, state_regi, face_value, face_currency, isin_code, state_reg_date, dc) "
                            "values ('SECJ1', 'Акция АО', 'ISSJ1', '%1', 'SHAR', 'ORDN', '1-01-00001-A', 10, 'RUB', "
                            "'RU000A0JX0J2', date '2004-03-02', 'KVB');"
                            // The central depository's nominee account holds this one today.
                            "insert into securities (security_c, short_name, issuer_code, registrator_code, issue_type, "
                            "issue_category, state_regi, face_value, face_currency, isin_code, state_reg_date, dc, "
                            "type_nd, date_begin_nd) values ('SECJ2', 'Акция АО', 'ISSJ1', '%1', 'SHAR', 'ORDN', "
                            "'1-01-00001-A', 10, 'RUB', 'RU000A0JX0J2', date '2004-03-02', 'KVB', 'КВБД', "
                            "date '2020-01-01');"
                            // The pledge among the encumbrance kinds of the format.
                            "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, "
                            "display_order, in_use, schema_type, version) values ('BLOK', 'PLDG', 'PLDG', 'Залог', 1, "
                            "'Y', 'PARTAD', 'FCDR_13_01')")
                 .arg(kInstructionRegistrar));
    }

    // Gives a key one above the highest in the table, and at least 1000001: an empty table gives
    // 1000001, a highest key of 1000005 gives 1000006. Nothing is reserved, so two calls with no
    // row stored in between return the same number. Table and column are put into the SQL as they
    // are and must be plain names.
    int Above(const char* table, const char* key)
    {
        return Scalar(QStringLiteral("select greatest(coalesce(max(%2), 0), 1000000) + 1 from %1")
                          .arg(QLatin1String(table), QLatin1String(key)))
            .toInt();
    }

    // Writes one field of the current row and leaves the row unposted, so several calls in a row
    // fill the same edit.
    static void SetField(TDataSet& rows, const char* field, const QVariant& value)
    {
        // Edit() is called from the browse state alone, so a row already being edited or appended
        // is carried on with and keeps its pending values.
        if (rows.State() == dsBrowse)
            rows.Edit();
        rows.FieldByName(QLatin1String(field)).SetValue(value);
    }

    // One party: its person row and one registration document.
    void FillParty(TfrmPg_AuthorizationDoc2& frame, const QString& name, const QString& account, int documentId)
    {
        TDataSet& person = frame.qPersonDtl();
        const QString role = frame.Role();
        // These values are the same for both parties except the name and the account, which is why
        // the later checks tell the parties apart by name.
        for (const auto& [column, value] :
             {std::pair{"person_name", name}, std::pair{"account_number", account},
              std::pair{"account_type", QStringLiteral("OW")}, std::pair{"ogrn", QStringLiteral("1027700000099")},
              std::pair{"firm_or_person", QStringLiteral("LEGL")}}) {
            TField* field = person.FindField(QLatin1String(column));
            // The column may stand under its plain name or with the party's role in front, as
            // role_person_name, depending on the data set behind the frame. The plain name is
            // tried first.
            if (!field)
                field = person.FindField(role + QLatin1Char('_') + QLatin1String(column));
            // A missing column is recorded without ending the loop, so one run names all the
            // columns that are absent.
            if (!field) {
                ADD_FAILURE() << "no column " << column;
                continue;
            }
            if (person.State() == dsBrowse)
                person.Edit();
            field->SetValue(value);
        }
        // The person is posted before its document is added, because the document row takes its
        // person_dtl_id from this row.
        if (person.State() != dsBrowse)
            person.Post();
        TDataSet& documents = frame.qPersonRegDocs();
        documents.Append();
        // The caller supplies the key, since both parties' documents are filled before the order
        // is saved and their numbers must differ.
        documents.FieldByName(QStringLiteral("person_reg_doc_id")).SetAsInteger(documentId);
        // Together with person_type below, this key ties the document to its party.
        documents.FieldByName(QStringLiteral("person_dtl_id")).SetValue(person.FieldByName(QStringLiteral("person_dtl_id")).Value());
        documents.FieldByName(QStringLiteral("person_type")).SetAsString(role);
        documents.FieldByName(QStringLiteral("doc_type")).SetAsString(QStringLiteral("OGRN"));
        documents.FieldByName(QStringLiteral("doc_type_name")).SetAsString(QStringLiteral("Свидетельство"));
        documents.FieldByName(QStringLiteral("doc_num")).SetAsString(QStringLiteral("1027700000099"));
        documents.FieldByName(QStringLiteral("doc_date")).SetValue(QDate(2002, 3, 4));
        documents.FieldByName(QStringLiteral("org")).SetAsString(QStringLiteral("ИФНС 1"));
        documents.Post();
    }

    // The document written by DocToXMLFile and checked against the schema:
    // the file's text, or why it failed (fault set).
    QString WrittenAndValid(int doc, int schema, const QString& file, QString& fault)
    {
        // The schema check runs on the finished file, so a failure in writing skips it. A schema
        // refusal is reported by its Reason and other program errors by their message. On success
        // fault is not touched, so the caller has to pass it in empty.
        try {
            DocToXMLFile(doc, file, false, QStringLiteral("XML"));
            CheckXMLFileAgainstXSD(file, GetXSDContainer().Get(schema, true));
        } catch (const EValidateErorr& e) {
            fault = e.Reason;
        } catch (const Exception& e) {
            fault = e.message();
        }
        // The file is read whether or not the check passed, so that the text of an invalid one can
        // be shown with the failure. It is decoded from the ANSI code page, and "(none)" stands
        // for a file that could not be opened.
        QFile written(file);
        return written.open(QIODevice::ReadOnly) ? AnsiToUnicode(written.readAll()) : QStringLiteral("(none)");
    }

    // The text of the PDF the stored registrar form makes of the file.
    QString Printed(const QString& file, const char* form, const QString& pdfName)
    {
        // The stylesheet comes from the database, where the program keeps its print forms, so the
        // test prints with the installed template and not with a copy of its own.
        const QByteArray xslText =
            Scalar(QStringLiteral("select rpt_template from rpt_templates where print_form = '%1'").arg(QLatin1String(form)))
                .toByteArray();
        // The name is the same for each format; opening it for writing truncates the earlier
        // stylesheet.
        const QString xsl = m_exchange.file(QStringLiteral("form.xsl"));
        QFile out(xsl);
        // An ASSERT macro cannot be used here, because it returns without a value and this
        // function returns a string.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(xslText);
        // Closing flushes the buffered bytes; the transformation below opens the stylesheet by its
        // path and would otherwise risk reading it incomplete.
        out.close();
        TXMLDocHelper data;
        data.LoadFromFile(file, true);
        QTextDocument page;
        page.setHtml(data.TransformWithXSL(xsl));
        THtml2Pdf pdf;
        // The renderer holds a plain pointer to the page, so the page must live until Render() has
        // returned.
        pdf.Viewer = &page;
        const QString pdfFile = m_exchange.file(pdfName);
        pdf.Render(pdfFile);
        const QString keep = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
        // QFile::copy does not replace an existing file, so a PDF of the same name already in that
        // folder stays as it is.
        if (!keep.isEmpty())
            QFile::copy(pdfFile, keep + QLatin1Char('/') + pdfName);
        return PdfText(pdfFile);
    }
};

// Looks each page name up in the registry that InstallProgram() fills, without opening a window.
// The names are listed in the spellings in use, "Pg_" and "pg_" alike, and three of them lead to
// the same class, which tells its versions apart by itself.
TEST(InstToDeliverPagesInstalled, EveryNameTheDescriptorsUseFindsItsPageAtStart)
{
    InstallProgram();
    const struct
    {
        const char* uid;
        const char* className;
    } pages[] = {
        {"Pg_InstToDeliver", "TfrmTrzt_PgInstToDeliver"},
        {"Pg_InstToDeliver2", "TfrmTrzt_PgInstToDeliver2"},
        {"pg_InstToDeliver2", "TfrmTrzt_PgInstToDeliver2"},
        {"Pg_InstToDeliver3", "TfrmTrzt_PgInstToDeliver2"},
        {"pg_InstToDeliverV02", "TfrmTrzt_PgInstToDeliverV02"},
        {"pg_InstToDeliverV02_2", "TfrmTrzt_PgInstToDeliverV02_2"},
    };
    for (const auto& p : pages) {
        const TOrderViewClass* page = OrderEditorFactoryRegistry().FindEditor(QString::fromLatin1(p.uid));
        // This has to be fatal, since the next line reads through the pointer.
        ASSERT_NE(page, nullptr) << p.uid;
        EXPECT_EQ(page->ClassName, QString::fromLatin1(p.className)) << p.uid;
    }
}

// A format the instruction is made in: its page, schema key and print form,
// and how the user names the issuer there.
struct TInstructionFormat
{
    // Typed into the dialog as the order type, and also part of the names of the files the test
    // makes.
    const char* orderType;
    // Looked for as a part of the entries of the dialog's version list, so it must occur in the
    // wanted entry.
    const char* version;
    // The version the opened page must report; the class alone would not tell V2 from V3, which
    // share one.
    TInstToDeliverVersion page;
    // Key under which GetXSDContainer() gives the schema for this format's file.
    int schema;
    // Value of print_form that selects the stored template in rpt_templates.
    const char* form;
    // Serves twice: as the expected answer of CompanyBlock(), and to choose how the issuer is
    // filled. With the block, issuer_code takes the person code ISSJ1 and the registration codes
    // go into fields of their own; without it, issuer_code takes 00001-A itself.
    bool companyBlock;
    // The security chosen: one whose nominee-holder kind the version takes.
    const char* security;
    // What the version adds, filled as the user fills it.
    std::function<void(TfrmTrzt_PgInstToDeliver2&)> more;
    // And what its file then holds besides the security and the parties.
    QStringList written;
};

// Runs the whole path once per format: the command opens the dialog, the dialog opens the editor,
// the page is filled, checked and saved, and the saved document is written, validated and printed.
// What is seen on the way is collected into locals and mostly judged after Journey() returns,
// because a fatal assertion inside a lambda leaves that lambda alone and not the test.
TEST_F(InstToDeliverJourney, AnInstructionOfEachPageIsMadeCheckedWrittenValidAndPrinted)
{
    // The central depository's instruction of the latest format: its basis
    // code, reference, one owner and one encumbrance.
    const auto centralDepository = [this](TfrmTrzt_PgInstToDeliver2& page) {
        auto* v02 = dynamic_cast<TfrmTrzt_PgInstToDeliverV02_2*>(&page);
        // Leaves this lambda alone; the step that called it then goes on to check and save without
        // the additions.
        ASSERT_NE(v02, nullptr);
        TDataSet& body = page.tblOrder();
        // The pending edit of the order body already begun by the page step is continued here, so
        // these two fields are saved with the issuer and the quantity.
        SetField(body, "code_base_transactions", QStringLiteral("DEAL"));
        SetField(body, "Common_Id", QStringLiteral("REF-7"));
        TDataSet& owners = v02->qOwners();
        owners.Append();
        owners.FieldByName(QStringLiteral("id")).SetAsInteger(Above("pg_owners", "id"));
        // The rows of the side tables belong to the document through tranzit_doc_id, so each one
        // appended has to be given the page's own id.
        owners.FieldByName(QStringLiteral("tranzit_doc_id")).SetAsInteger(page.TranzitDocId());
        owners.FieldByName(QStringLiteral("owner")).SetAsString(QStringLiteral("ООО Доверительный управляющий"));
        owners.Post();
        // The indicator ticked as the user clicks it, then the encumbrance listed.
        page.cbBlockIndicator->click();
        TDataSet& blocks = v02->qBlockTypes();
        blocks.Append();
        blocks.FieldByName(QStringLiteral("ol_block_type_id")).SetAsInteger(Above("block_type", "ol_block_type_id"));
        blocks.FieldByName(QStringLiteral("tranzit_doc_id")).SetAsInteger(page.TranzitDocId());
        // PLDG is the code the fixture put into partad_dicts for FCDR_13_01, and the one expected
        // in the file's block_type_code element.
        blocks.FieldByName(QStringLiteral("block_type_code")).SetAsString(QStringLiteral("PLDG"));
        blocks.FieldByName(QStringLiteral("block_type_narrative")).SetAsString(QStringLiteral("Залог"));
        blocks.Post();
    };
    // One row for each page version to be covered. The first two have an empty function and an
    // empty list, so nothing is added and nothing more is looked for. The third takes SECJ2, the
    // security with the nominee-holder kind and its starting date set.
    const TInstructionFormat formats[] = {
        {"4RESTR01", "FRD_11_01", TInstToDeliverVersion::V2, 12, "RESTR_FORMS_vFRD_11_01", false, "SECJ1", {}, {}},
        {"4RESTR01", "FCDR_13_01", TInstToDeliverVersion::V3, 18, "RESTR_FORMS_vFCDR_13_01", true, "SECJ1", {}, {}},
        {"4RESTR39", "FCDR_13_01", TInstToDeliverVersion::V02_2, 18, "RESTR_FORMS_vFCDR_13_01", true, "SECJ2", centralDepository,
         {QStringLiteral("<block_type_code>PLDG</block_type_code>"), QStringLiteral("REF-7"), QStringLiteral("DEAL"),
          QStringLiteral("ООО Доверительный управляющий")}},
    };
    for (const TInstructionFormat& format : formats) {
        SCOPED_TRACE(std::string(format.orderType) + " " + format.version);
        const QString version = QString::fromLatin1(format.version);
        const QString orderType = QString::fromLatin1(format.orderType);
        // Declared inside the loop, so no result of one format can pass for that of the next, and
        // outside the lambda, so the assertions below can read them.
        int docId = 0;
        QStringList pages;
        QStringList checked;
        QString memo;
        QString securityName;
        bool pageOfFormat = false;
        bool blockShown = false;
        QString fault;
        QString written;
        QString printed;
        // Type and version are both in the name, as in instruction-4RESTR01-FRD_11_01.xml, because
        // neither alone is unique among the three formats.
        const QString file = m_exchange.file(QStringLiteral("instruction-%1-%2.xml").arg(orderType, version));
        Journey([&](TfrmMain& window) {
            SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
            // Documents may exist already, so a new one is recognised by an id above this mark.
            const int before = LastDocId();
            JourneyModalScript script;
            // The answers are queued before the command is triggered, in the order the windows
            // come up: first the new document dialog, then the editor.
            script.Then([&](QWidget& modal) {
                auto* dialog = dynamic_cast<TfrmNewTranzit*>(&modal);
                ASSERT_NE(dialog, nullptr) << modal.metaObject()->className();
                dialog->ed_ORDER_T_ID->SetText(orderType);
                // Setting the text from code does not move the focus, so the signal of leaving the
                // field is sent by hand, before the version list is searched.
                emit dialog->ed_ORDER_T_ID->CodeExit();
                dialog->ceRecipientCode->SetText(kInstructionRegistrar);
                const int index = dialog->cbDocVersion->findText(version, Qt::MatchContains);
                EXPECT_GE(index, 0);
                // findText gives -1 when no entry contains the version; the selection is then left
                // alone and the failure above is on record.
                if (index >= 0)
                    dialog->cbDocVersion->setCurrentIndex(index);
                dialog->btOk->click();
                // A dialog still visible after OK has refused the input. It is recorded with the
                // messages shown and then rejected, since a modal window left open would hold up
                // the walk.
                if (dialog->isVisible()) {
                    ADD_FAILURE() << "the dialog stays open: " << Texts().join(QLatin1Char('/')).toStdString();
                    dialog->reject();
                }
            });
            script.Then([&](QWidget& modal) {
                auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
                ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
                edit->resize(1100, 1000);
                // The captions are gathered for the later check of the second tab and to explain a
                // page that is not found.
                if (auto* tabs = edit->findChild<QTabWidget*>(QStringLiteral("PageControl1")))
                    for (int i = 0; i < tabs->count(); ++i)
                        pages << tabs->tabText(i);
                // Asked for by the base class of the pages, which also fits the V02_2 page that
                // the third format's additions cast to.
                auto* page = ShownPage<TfrmTrzt_PgInstToDeliver2>(*edit);
                ASSERT_NE(page, nullptr) << pages.join(QLatin1Char('/')).toStdString();
                pageOfFormat = page->Version() == format.page;
                blockShown = page->CompanyBlock();
                // The issuer and the security as the user chooses them.
                TDataSet& body = page->tblOrder();
                SetField(body, "issuer_code", format.companyBlock ? QStringLiteral("ISSJ1") : QStringLiteral("00001-A"));
                SetField(body, "issuer_name", QStringLiteral("АО Эмитент-Журнал"));
                if (format.companyBlock) {
                    SetField(body, "fcsm_code", QStringLiteral("00001-A"));
                    SetField(body, "ogrn_code", QStringLiteral("1027700000011"));
                }
                page->ceSecurity->SetText(QString::fromLatin1(format.security));
                // SetText alone is not taken as a choice, so the handler is called directly; the
                // memo and the name are read after it because they are what it is expected to
                // fill.
                page->SecurityChosen();
                memo = page->mmSecurity->toPlainText();
                securityName = page->Control<QLineEdit>(QStringLiteral("edSecurityName"))->text();
                SetField(body, "quantity_bcd", QStringLiteral("150"));
                FillParty(*page->frmSender, QStringLiteral("ООО Передающее"), QStringLiteral("ЛС-1"),
                          Above("person_reg_docs", "person_reg_doc_id"));
                // The extra one keeps the two documents apart even if the sender's row is not in
                // the table yet. From an empty table the sender gets 1000001; the receiver then
                // gets 1000002, or 1000003 if the first row is already stored.
                FillParty(*page->frmReceiver, QStringLiteral("ООО Принимающее"), QStringLiteral("ЛС-2"),
                          Above("person_reg_docs", "person_reg_doc_id") + 1);
                TDataSet& bases = page->qBasedInfo();
                bases.Append();
                bases.FieldByName(QStringLiteral("based_info_id")).SetAsInteger(Above("pg_based_info", "based_info_id"));
                bases.FieldByName(QStringLiteral("tranzit_doc_id")).SetAsInteger(page->TranzitDocId());
                bases.FieldByName(QStringLiteral("contract_code")).SetAsString(QStringLiteral("SALE"));
                bases.FieldByName(QStringLiteral("narrative")).SetAsString(QStringLiteral("Договор купли-продажи"));
                // This number is looked for in the written file afterwards, which shows that the
                // basis reached it.
                bases.FieldByName(QStringLiteral("doc_num")).SetAsString(QStringLiteral("Д-17"));
                bases.FieldByName(QStringLiteral("doc_date")).SetValue(QDate(2026, 11, 20));
                bases.Post();
                // An empty std::function tests false; calling it would throw.
                if (format.more)
                    format.more(*page);
                Picture(*edit, QStringLiteral("insttodeliver-journey-%1-%2.png").arg(orderType, version));
                checked = CheckAndSave(*edit);
                // The checker's own lines are added to what the save reported, and the sum must be
                // the single line saying no errors were found, so one further line from either
                // source fails the test.
                checked << OrderSyntaxChecker().ErrorLines();
            });
            Trigger(window, "acCreateNewReestrOrder");
            // Waits up to ten seconds for both queued answers to be used, keeping the event loop
            // running meanwhile.
            EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000))
                << Texts().join(QLatin1Char('/')).toStdString();
            EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
            // Zero stands for no document saved. The walk then stops before writing, and the fatal
            // check after it reports the case with the messages shown.
            docId = LastDocId() > before ? LastDocId() : 0;
            if (docId == 0)
                return;
            written = WrittenAndValid(docId, format.schema, file, fault);
            // An invalid file is not printed, so after a fault the checks of the printed text fail
            // as well; the fault is the one to read first. Line breaks and runs of spaces from the
            // PDF are folded to single spaces, so a name wrapped over two lines is still found.
            if (fault.isEmpty())
                printed = Printed(file, format.form, QStringLiteral("insttodeliver-%1-%2.pdf").arg(orderType, version)).simplified();
        });
        ASSERT_NE(docId, 0) << Texts().join(QLatin1Char('/')).toStdString();
        // value(1) gives an empty string when there are fewer than two tabs, where plain indexing
        // would be out of range.
        EXPECT_EQ(pages.value(1), QStringLiteral("Передаточное распоряжение")) << pages.join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(pageOfFormat);
        EXPECT_EQ(blockShown, format.companyBlock);
        EXPECT_EQ(securityName, QStringLiteral("Акция АО"));
        EXPECT_TRUE(memo.startsWith(QStringLiteral("Вид ЦБ: SHAR; Категория ЦБ: ORDN"))) << memo.toStdString();
        EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")})
            << checked.join(QLatin1Char('/')).toStdString();

        // Compared as std::string so that a failure prints the reason as readable text, followed
        // by the file itself.
        EXPECT_EQ(fault.toStdString(), std::string()) << written.toStdString();
        // The registration number was not typed in the page: it is in the seeded security row, so
        // finding it shows that the choice of the security carried through to the file.
        for (const char* shown : {"1-01-00001-A", "ООО Передающее", "ООО Принимающее", "Д-17"})
            EXPECT_TRUE(written.contains(QString::fromUtf8(shown))) << shown << "\n" << written.toStdString();
        for (const QString& shown : format.written)
            EXPECT_TRUE(written.contains(shown)) << shown.toStdString() << "\n" << written.toStdString();
        for (const char* shown : {"1-01-00001-A", "ООО Передающее", "ООО Принимающее"})
            EXPECT_TRUE(printed.contains(QString::fromUtf8(shown))) << shown << "\n" << printed.toStdString();
    }
}

} // namespace
