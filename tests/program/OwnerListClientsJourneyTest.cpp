// Owners put into an order 62's list of changes in the program as
// InstallProgram() assembles it: in the owner-list editor "Добавить" on the
// added folder takes a client from the directory of owners, and on the
// deleted folder an owner from the corporate action's registered list, whose
// registration errors the dialog shows. The list saves, and the document
// written to its file holds both owners (the removed one by his registered
// code) and keeps to the orders' schema.
#include "DialogAnswers.h"
#include "LoadedOrder62.h"
#include "ProgramWalkSupport.h"
#include "TempDir.h"

#include "core/data/DataSet.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "core/text/CodePages.h"
#include "editing/controls/CodeEdit.h"
#include "ownerlists/editor/O62OwnerList.h"
#include "ownerlists/editor/OlErrors.h"
#include "ownerlists/editor/OlShareholderTable.h"
#include "ownerlists/editor/SelectFromDirectory.h"
#include "ownerlists/editor/SelectFromRegisteredList.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/model/Order62Sets.h"
#include "xml/XMLDocHelper.h"
#include "xml/XsdValidation.h"
#include "xml/docs/DocToXML.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

// Edits an owner list in the real editor and follows the result into the tables and the written
// XML. The fixture's helpers insert the corporate action, its registered list and a directory
// client, and those rows are what the two selection dialogs offer. The test then loads an order,
// wraps it in a TDBOrder62 made current for the editor, and adds one owner through each dialog.
// After UpdateChange the document is written by its id, and the file is searched for the owners
// and validated. Everything in the database has to be in place before the dialog that reads it
// opens.
class OwnerListClientsJourney : public ProgramWalkWithUpdateLibrary
{
protected:
    // Rows made here take ids far above those the program's counters give.

    // A corporate action with its notice and its registered list holding the
    // owner R1 on account A1, whose registration the depository reported
    // with an error; its id.
    int AddCorpActionWithRegisteredList()
    {
        // Inserts a document and hands back its new id through "returning". The arguments are
        // pasted into the SQL unescaped, so they must be plain literals without quotes.
        const auto newDoc = [this](const char* type, const char* number) {
            return Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                         "doc_read, user_created) values (now(), '%1', '%2', 'OLNEW', 'WORK', 'N', 'Y') "
                                         "returning doc_id")
                              .arg(QLatin1String(type), QLatin1String(number)))
                .toInt();
        };
        const int caDoc = newDoc("CORPACT", "CA-158");
        // The id is worked out here as the highest one plus 1; on an empty table coalesce turns
        // the null maximum into 0 and the id is 1.
        const int id = Scalar(QStringLiteral("select coalesce(max(corp_action_id), 0) + 1 from ol_corp_actions")).toInt();
        Exec(QStringLiteral("insert into ol_corp_actions (corp_action_id, doc_id, reference) values (%1, %2, 'CA-158')")
                 .arg(id)
                 .arg(caDoc));
        Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, report_id) values (%1, %2, 1)")
                 .arg(newDoc("REPORT", "N-158"))
                 .arg(id));
        // The list hangs on the corporate action's own document, and the test later finds it by
        // that doc_id to set its account.
        const int list = Scalar(QStringLiteral("insert into ol_register_list (ol_register_id, doc_id, "
                                               "register_list_category) values (900001, %1, 'ADD') returning "
                                               "ol_register_id")
                                    .arg(caDoc))
                             .toInt();
        // The owner has two codes: sh_dtl_code 'R1' is what the test locates him by, and
        // shareholder_code 'R1_1' is what his errors and the written document refer to.
        Exec(QStringLiteral("insert into ol_shareholders (ol_shareholder_id, ol_register_id, shareholder_category, "
                            "shareholder_code, sh_dtl_code, account_type, account_code, name, short_name, "
                            "individual_or_entity) values (900001, %1, 'ADD', 'R1_1', 'R1', '01', 'A1', 'ООО Зарегистрированное', "
                            "'ООО Зарег.', 'LEGL')")
                 .arg(list));
        // The check list of the depository's report on an earlier order of the account.
        const int earlier = newDoc("ORDER", "O-157");
        Exec(QStringLiteral("insert into ol_order62 (doc_id, account_code) values (%1, '12345')").arg(earlier));
        const int report = newDoc("REPORT", "R-157");
        // Ties the report to the earlier order, so the errors below belong to an order other than
        // the one being edited.
        Exec(QStringLiteral("insert into reports (doc_id, order_doc_id) values (%1, %2)").arg(report).arg(earlier));
        // The value 'R1_1' in shareholde repeats the owner's shareholder_code; the error is looked
        // up by it, so the two must stay equal.
        Exec(QStringLiteral("insert into ol_corp_action_cklst (ol_cacklst_id, corp_action_id, doc_id, report_id, "
                            "shareholde, result, error_text, field_name, field_desc) values (900001, %1, %2, 7, 'R1_1', 'E', "
                            "'Неверный ИНН', 'inn', 'ИНН')")
                 .arg(id)
                 .arg(report));
        return id;
    }

    // A client of the directory of owners with one account of type 01.
    void AddDirectoryClient()
    {
        // C1 is the code typed into the selection dialog, and the name is the one expected in the
        // saved list.
        const int owner = Scalar(QStringLiteral("insert into rd_owner_list (owner_list_id, person_code, name, short_name, "
                                                "person_type, inn, state) values (900001, 'C1', 'ООО Новый владелец', 'ООО Новый', 'LEGL', "
                                                "'7701000001', 'A') returning owner_list_id"))
                              .toInt();
        // With this the client's only account, C1-01 is the account code expected beside him in
        // the list.
        Exec(QStringLiteral("insert into rd_owner_account (owner_account_id, owner_list_id, account_type, account_code, "
                            "tax_concession, transfer_income) values (900001, %1, '01', 'C1-01', 'N', 'N')")
                     .arg(owner));
    }

    QString SchemaFile(int descriptor)
    {
        // The descriptor is part of the file name, so 503 gives schema503.xsd and different
        // schemas do not overwrite each other.
        return WriteDescriptorSchema(descriptor, m_files.file(QStringLiteral("schema%1.xsd").arg(descriptor)));
    }

    // The editor's top folder of that caption made current.
    static bool FocusFolder(TfrmO62_OwnerList& editor, const QString& caption)
    {
        // Only top-level rows are searched, and the caption must match exactly. Without a match
        // the current row stays as it was and false comes back, which the callers assert on.
        QAbstractItemModel* model = editor.tlClients->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data().toString() == caption) {
                editor.tlClients->setCurrentIndex(index);
                // Lets queued handlers of the selection run, so the editor knows its folder before
                // btNew is triggered.
                QApplication::processEvents();
                return true;
            }
        }
        return false;
    }

    // Holds the source order, the schema and the written document; gtest builds a new fixture for
    // each test, so tests do not share the folder.
    TempDir m_files;
};

// A failed ASSERT inside the Walk lambda leaves only that lambda. The locals declared before it
// then keep their initial values, and the checks after the walk report on those.
TEST_F(OwnerListClientsJourney, AClientFromTheDirectoryAndAnOwnerFromTheRegisteredListLandInTheList)
{
    // The order arrives with one holder, SH1 with 100 of SEC62, already in an ADD list; he must
    // still be there after the two additions.
    const QString order62 = WriteOwnerListFile(
        m_files.file(QStringLiteral("changes62.xml")), QStringLiteral("G-62"),
        QStringLiteral("<register_list><register_list_category>ADD</register_list_category><shareholder>"
                       "<shareholder_id><id>SH1_1</id></shareholder_id>"
                       "<account_dtls><account_id><id>SH1_01</id></account_id><account_type>01</account_type></account_dtls>"
                       "<shareholder_info><shareholder_dtls><id><id>SH1</id></id><name>Петров Пётр Петрович</name>"
                       "<individual_or_entity>INDV</individual_or_entity></shareholder_dtls></shareholder_info>"
                       "<security_balances><security_balance><security><proprietary_security_code><id>SEC62</id>"
                       "<issuer>TESK</issuer></proprietary_security_code></security><total><units>100</units></total>"
                       "</security_balance></security_balances></shareholder></register_list>"));
    const QString written = m_files.file(QStringLiteral("changes.xml"));
    const int corpAction = AddCorpActionWithRegisteredList();
    AddDirectoryClient();
    QString loadFailure;
    int doc = 0;
    QString chosenName;
    QString registeredErrors;
    QStringList dialogs;
    Walk([&](TfrmMain&) {
        // Declared before the order because the order is given the address of its header; being
        // destroyed in reverse, the order goes first.
        const TLoadedOrder62 loaded = LoadOrder62(db(), order62, "G-62");
        if (!loaded.failure.isEmpty()) {
            loadFailure = loaded.failure;
            return;
        }
        doc = loaded.doc;
        ASSERT_NE(doc, 0);
        TKVBADOQuery& header = *loaded.header;
        // The corporate action registered the list of the order's account.
        Exec(QStringLiteral("update ol_register_list set depo_acc_c = (select account_code from ol_order62 where doc_id "
                            "= %1) where doc_id = (select doc_id from ol_corp_actions where corp_action_id = %2)")
                 .arg(doc)
                 .arg(corpAction));
        TDBOrder62 order(doc);
        order.SettblOrder62(&header);
        // A list of changes of the corporate action, as the order's page gives it.
        order.SetDestination(o62dChange);
        // Points the order at the corporate action whose registered list the second dialog shows.
        order.SetCorpActionId(corpAction);
        // A rest for SEC62 is added only when the order has none, so an existing one is not
        // doubled.
        if (order.tblOrderRest().IsEmpty())
            order.AddRestFromDBF(QStringLiteral("SEC62"), QString(), QDate(), QStringLiteral("SHAR"),
                                 QStringLiteral("ORDN"));
        // The current order is a bare pointer to a local object. It is set before the editor is
        // built and reset after the inner block has destroyed the editor, while the order still
        // exists.
        SetCurrentDBOrder62(&order);
        {
            TfrmO62_OwnerList editor;
            editor.show();
            QTest::qWait(100);

            // "Добавить" on the added folder: the client chosen by his code.
            ASSERT_TRUE(FocusFolder(editor, QStringLiteral("Дораскрытие нераскрытого остатка")));
            // The answer is prepared before btNew is triggered, because the dialog opens from that
            // trigger.
            WhenShown<TfrmO62SelectFromDirectory>([&](TfrmO62SelectFromDirectory& dialog) {
                dialogs << dialog.windowTitle();
                dialog.edClientCode->SetText(QStringLiteral("C1"));
                // Called directly after the text is set, so that the code is processed before OK
                // is pressed.
                dialog.ClientCodeChanged();
                dialog.btOkClick();
            });
            editor.btNew->trigger();
            QApplication::processEvents();

            // "Добавить" on the deleted folder: the registered owner picked.
            ASSERT_TRUE(FocusFolder(editor, QStringLiteral("Удаление")));
            WhenShown<TfrmO62SelectFromRegisteredList>([&](TfrmO62SelectFromRegisteredList& dialog) {
                dialogs << dialog.windowTitle();
                TDataSet* rows = dialog.frmOlShareholderTable->Tbl();
                // Both tests guard the read: with no table or no such owner, chosenName stays
                // empty and the comparison after the walk fails instead of the dialog crashing.
                if (rows && rows->Locate(QStringLiteral("sh_dtl_code"), QStringLiteral("R1"))) {
                    chosenName = rows->FieldByName(QStringLiteral("name")).AsString().trimmed();
                    // Looks the errors up by the full code R1_1, not by the R1 used to locate the
                    // row.
                    dialog.frmOlErrors->ShowErrorsForShareholder(
                        rows->FieldByName(QStringLiteral("shareholder_code")).AsString(), QString());
                }
                TKVBADOQuery& errors = dialog.frmOlErrors->qErrors();
                // The texts are joined without a separator, so the expected value also proves
                // there is just one error: a repeated row would give the text twice.
                for (errors.First(); !errors.Eof(); errors.Next())
                    registeredErrors += errors.FieldByName(QStringLiteral("error_text")).AsString().trimmed();
            });
            editor.btNew->trigger();
            QApplication::processEvents();
            editor.done(QDialog::Accepted);
        }
        SetCurrentDBOrder62(nullptr);
        // Comes before the export, since DocToXMLFile is given only the document's id and not the
        // order object.
        order.UpdateChange();
        DocToXMLFile(doc, written, false, QStringLiteral("XML"));
    });
    // Checked first, as every later check would fail for the same reason if the order had not
    // loaded.
    ASSERT_TRUE(loadFailure.isEmpty()) << loadFailure.toStdString();
    // The list is in opening order, so it also shows that each folder led to its own dialog: the
    // directory for the added one, the registered list for the deleted one.
    EXPECT_EQ(dialogs, (QStringList{QStringLiteral("Включение клиента в список. Дораскрытие нераскрытого остатка"),
                                    QStringLiteral("Зарегистрированный в КВБ список")}))
        << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(chosenName, QStringLiteral("ООО Зарегистрированное"));
    EXPECT_EQ(registeredErrors, QStringLiteral("Неверный ИНН"));
    // Each owner becomes list category, own category, code, account and name, sorted by code: C1,
    // R1, SH1. The coalesce matters because || with a null gives null, and string_agg would then
    // silently drop the owner.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(r.register_list_category || ':' || h.shareholder_category || ':' "
                                    "|| h.sh_dtl_code || ':' || coalesce(h.account_code, '-') || ':' || h.name, ',' "
                                    "order by h.sh_dtl_code) from ol_shareholders h join ol_register_list r on "
                                    "r.ol_register_id = h.ol_register_id where r.doc_id = %1")
                         .arg(doc)),
              QStringLiteral("ADD:ADD:C1:C1-01:ООО Новый владелец,DEL:DEL:R1:A1:ООО Зарегистрированное,"
                             "ADD:ADD:SH1:SH1_01:Петров Пётр Петрович"))
        << MessageTexts().join(QLatin1Char('/')).toStdString();
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are decoded before the search. simplified() shrinks each run of whitespace to one
    // space but does not remove it, so the DEL fragment matches only if its tags stand directly
    // together.
    const QString text = AnsiToUnicode(file.readAll()).simplified();
    // The removed owner is written by his registered code alone.
    for (const char* shown : {"ООО Новый владелец", "<id>C1-01</id>",
                              "<register_list_category>DEL</register_list_category><shareholder_id><id>R1_1</id>"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    TXMLParseError error;
    // A schema that does not compile gives a null pointer, and the assertion below prints the
    // parser's reason before anything is validated.
    const std::shared_ptr<const TCompiledSchema> schema = CompileSchema(SchemaFile(503), error);
    ASSERT_TRUE(schema) << error.Reason.toStdString();
    TXMLDocHelper xml;
    xml.LoadFromFile(written);
    // The message after << is evaluated only on failure, so the second Validate runs just to print
    // the reason.
    EXPECT_EQ(schema->Validate(xml.Intf()).Reason, QString()) << schema->Validate(xml.Intf()).Reason.toStdString();
}

} // namespace
