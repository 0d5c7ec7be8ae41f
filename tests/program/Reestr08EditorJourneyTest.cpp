// A registrar's owner list made from scratch through InstallProgram(): the
// new-transit-document dialog makes a REESTR08 of format FCDR_13_01, which
// opens on its transit page and its manual entry page; the header is filled,
// "Список / изменения" opens the owner-list editor, where one owner comes
// from the directory of owners through "Добавить", others from a DBF file
// through "Импорт списка", and the registrar's delivered list is merged in
// and one of its owners removed; an imported owner gets his registration
// document in manual editing and the directory's owner his quantity in his
// client dialog, the rest of each owner's data is completed; the document
// checks clean (the editor's check of every owner included), saves, is
// signed with the test keys and sent, its package's XML keeping to the
// list's schema and naming the owners kept, and its preview prints them.
// The program's clock is the journey's.
#include "OrderJourney.h"

#include "core/Clock.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "core/dbf/HalcUtil.h"
#include "editing/controls/CodeEdit.h"
#include "editing/frames/PgAuthorizationDoc2.h"
#include "core/data/KVBBatchQuery.h"
#include "import/dialogs/NewTranzitDialog.h"
#include "ownerlists/dbfimport/ImportSource.h"
#include "ownerlists/dbfimport/O62ImportDialog.h"
#include "directories/requisites/PersonRegDoc.h"
#include "directories/requisites/PersonRegDocs.h"
#include "ownerlists/editor/OISecBalancesTotaltem.h"
#include "ownerlists/editor/OlAllSecBalances.h"
#include "ownerlists/editor/OlAnketa.h"
#include "ownerlists/editor/OlSecBalances.h"
#include "ownerlists/editor/WarningDialog.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "ownerlists/editor/O62OwnerList.h"
#include "ownerlists/editor/SelectFromDirectory.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/model/Order62Sets.h"
#include "core/text/CodePages.h"
#include "ownerlists/pages/RegisterOfShareholdersPage.h"
#include "xml/LoadExceptions.h"
#include "xml/XSDContainer.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QTabWidget>
#include <QTreeView>

#include "EditWindowAnswers.h"

namespace {

// Passed to GetXSDContainer().Get() when the sent package's XML is validated. The journey picks
// the format FCDR_13_01 in the new-document dialog, so a change of format there means checking
// this number as well.
constexpr int kRegistrarListSchema = 18;
// SetUp() stores this code as a person and the new-document dialog takes it as the recipient, so
// both have to go on using the same constant.
const QString kRegistrar = QStringLiteral("REG000000001");

// The fixture's helpers fall into two groups. The writers make the input files in m_exchange
// before the program starts. The static ones work directly on the TDBOrder62 of the open document,
// so they can be used only while the list's editing window is up.
class Reestr08EditorJourney : public OrderJourney
{
protected:
    void SetUp() override
    {
        // The base has to come first, and its outcome is tested by hand: a skip or a fatal failure
        // in GoogleTest returns only from the function it occurs in, so without the test below the
        // inserts would run regardless.
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The right is granted only where it is not there yet, and the registrar's row gives way
        // on conflict, so both can meet rows left from before. The owner and his account have no
        // such guard and count on the id 900001 being free in their tables. The account points to
        // the owner through that id, so the owner goes in first. 'C1' is the code the test later
        // types in the directory dialog.
        Exec(QStringLiteral("insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
                            "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' "
                            "and r.doc_type = 'TRANZIT' and r.order_type_id = '4RESTR08' and not exists (select 1 from "
                            "s_users_doc_rights x where x.group_id = g.group_id and x.doc_type_code_rec_id = r.rec_id);"
                            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
                            "('%1', 'АО Регистратор', 'N', 'N', 'N') on conflict do nothing;"
                            // A client of the directory of owners with one account.
                            "insert into rd_owner_list (owner_list_id, person_code, name, short_name, person_type, inn, "
                            "state, nationality) values (900001, 'C1', 'ООО Новый владелец', 'ООО Новый', "
                            "'LEGL', '7701000001', 'A', 'RU');"
                            "insert into rd_owner_account (owner_account_id, owner_list_id, account_type, account_code, "
                            "tax_concession, transfer_income) values (900001, 900001, '01', 'C1-01', 'N', 'N')")
                 .arg(kRegistrar));
    }

    // The back office's file: two owners of the fund's units.
    QString WriteDbf()
    {
        // Each field is described as name;type;length;decimals, and the values of each row below
        // follow the order of these fields. Both rows carry the same registration number and
        // class, which the test relies on later when it expects a single rest for the list.
        TDbfCreate create;
        create.CreateFields() = {QStringLiteral("OWNERID;C;12;0"), QStringLiteral("NAME;C;60;0"),
                                 QStringLiteral("TYPE;C;1;0"),     QStringLiteral("REG_NUM;C;20;0"),
                                 QStringLiteral("SEC_CLASS;C;4;0"), QStringLiteral("QUANTITY;N;12;0"),
                                 QStringLiteral("PLEDGE;C;5;0"),   QStringLiteral("FIRMID;C;12;0"),
                                 QStringLiteral("FIXDATE;D;8;0")};
        const QString path = m_exchange.file(QStringLiteral("owners.dbf"));
        const QDate fixed(2024, 1, 15);
        create.CreateTable(path, true,
                           {{QStringLiteral("OWN1"), QStringLiteral("Иванов Иван Иванович"), QStringLiteral("1"),
                             QStringLiteral("1-01-00001-A"), QStringLiteral("MFUN"), 150, QString(), kJourneyOwnCode,
                             fixed},
                            {QStringLiteral("OWN2"), QStringLiteral("ООО Ромашка"), QStringLiteral("2"),
                             QStringLiteral("1-01-00001-A"), QStringLiteral("MFUN"), 70, QString(), kJourneyOwnCode,
                             fixed}});
        return path;
    }

    // An id above every stored one and every counter's.
    int Above(const char* table, const char* key)
    {
        // An empty table gives 1000001, a highest key of 5 gives 1000001 too, and a highest key of
        // 1000007 gives 1000008. Nothing is reserved: a second call before the row is stored
        // returns the same id. The two names are pasted into the SQL text, so pass literals only.
        return Scalar(QStringLiteral("select greatest(coalesce(max(%2), 0), 1000000) + 1 from %1")
                          .arg(QLatin1String(table), QLatin1String(key)))
            .toInt();
    }

    // The registrar's list as it was delivered to the depository: two owners
    // of the fund's units, known by name and kind only.
    QString WriteDeliveredList()
    {
        // The three-argument arg() fills %1 to %3 in one pass, both places of %2 included, and the
        // next arg() then finds %4 as the only marker left. The name alone goes through
        // fromUtf8(), as it is Cyrillic while the code and the kind are plain ASCII.
        const auto owner = [](const char* code, const char* name, const char* kind, int units) {
            return QStringLiteral("<shareholder><shareholder_id><id>%1</id></shareholder_id><shareholder_info>"
                                  "<shareholder_dtls><name>%2</name><individual_or_entity>%3</individual_or_entity>"
                                  "</shareholder_dtls><postal_name><name>%2</name></postal_name></shareholder_info>"
                                  "<security_balance><security><security_classification>MFUN"
                                  "</security_classification><state_reg_num>1-01-00001-A</state_reg_num></security>"
                                  "<total><units>%4</units></total></security_balance></shareholder>")
                .arg(QLatin1String(code), QString::fromUtf8(name), QLatin1String(kind))
                .arg(units);
        };
        const QString path = m_exchange.file(QStringLiteral("delivered.xml"));
        QFile file(path);
        // An ASSERT_ macro cannot be used here, because it needs a function that returns void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes have to match the encoding declared in the XML header, hence the conversion
        // from Unicode. The file states version FCDR_12_02 while the document being made is
        // FCDR_13_01, so the merge crosses formats.
        file.write(UnicodeToAnsi(
            QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?><REGISTER_OF_SHAREHOLDERS><version>"
                           "FCDR_12_02</version><header><link><out_doc_num>РЕГ-5</out_doc_num></link></header><issuer>"
                           "<id><id>ISS-1</id></id><name>АО Эмитент-Фонды</name></issuer><corporate_action_code>DVCA"
                           "</corporate_action_code><register_list>%1%2</register_list></REGISTER_OF_SHAREHOLDERS>")
                .arg(owner("D1", "ООО Василёк", "LEGL", 30), owner("D2", "Петров Пётр Петрович", "INDV", 20))));
        // The file is flushed and closed by QFile's destructor on the way out, before the caller
        // can use the path.
        return path;
    }

    // The owner's node made current, as the user clicks it in the tree.
    static void Focused(TfrmO62_OwnerList& editor, int shareholderId)
    {
        // The editor's delete, manual editing and "Изменить" actions are triggered right after
        // this call and are meant for the owner opened here. Running the pending events lets the
        // change of page finish before such an action starts.
        editor.OpenPage(shareholderId);
        QApplication::processEvents();
    }

    // What the user completes of each owner on the editor's pages: a Russian
    // resident with an identity document, no back-office status codes, and
    // a balance of the fund's units; the rests of the list are the fund's.
    static void Completed(TDBOrder62& list)
    {
        // The sets of documents and balances used in the loop are taken to follow the current row
        // of this one: their IsEmpty() is read as "this owner has none". A clone would not do in
        // their place, since RowsOf() has to pick one owner's rows out of it by id.
        TDataSet& holders = list.tblShareholders();
        for (holders.First(); !holders.Eof(); holders.Next()) {
            const int id = holders.FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger();
            // Decides the kind of document added below: INDV gets PASS, and whatever else stands
            // in the field gets OGRN.
            const bool person = holders.FieldByName(QStringLiteral("individual_or_entity")).AsString() == QLatin1String("INDV");
            holders.Edit();
            for (const char* field : {"country", "nationality"})
                holders.FieldByName(QLatin1String(field)).SetAsString(QStringLiteral("RU"));
            // FindField() instead of FieldByName(), so that a column the set does not have is
            // passed over.
            for (const char* field : {"zq_pay_type", "zq_acc_type", "zq_own_status"})
                if (TField* f = holders.FindField(QLatin1String(field)))
                    f->Clear();
            holders.Post();
            TDataSet& documents = list.tbl(o62PersonRegDocs);
            // A document is added only where the owner has none. "ООО Ромашка" therefore keeps the
            // one typed in the dialog, with the number 1027700000022, and does not get 45-01 on
            // top of it.
            if (documents.IsEmpty()) {
                documents.Append();
                // The new row needs its own key and the owner's id. The id was read from the
                // holders' row before, and it is what ties the document to its owner.
                documents.FieldByName(QStringLiteral("person_reg_doc_id")).SetAsInteger(TDBOrder62::NewId(o62PersonRegDocs));
                documents.FieldByName(QStringLiteral("ol_shareholder_id")).SetAsInteger(id);
                documents.FieldByName(QStringLiteral("person_type")).SetAsString(QStringLiteral("O2"));
                documents.FieldByName(QStringLiteral("doc_type")).SetAsString(person ? QStringLiteral("PASS")
                                                                                      : QStringLiteral("OGRN"));
                documents.FieldByName(QStringLiteral("doc_num")).SetAsString(QStringLiteral("45-01"));
                documents.FieldByName(QStringLiteral("doc_date")).SetValue(QDate(2005, 6, 7));
                documents.FieldByName(QStringLiteral("org")).SetAsString(QStringLiteral("ОВД района"));
                documents.Post();
            }
            TDataSet& balances = list.tblSecBalances();
            // An owner without a balance gets one of 10 units. The row is added without its
            // security, which the loop below fills in together with that of the rows already
            // there.
            if (balances.IsEmpty()) {
                balances.Append();
                balances.FieldByName(QStringLiteral("ol_sec_balance_id")).SetAsInteger(TDBOrder62::NewId(o62SecBalances));
                balances.FieldByName(QStringLiteral("ol_shareholder_id")).SetAsInteger(id);
                balances.FieldByName(QStringLiteral("total_quantity")).SetValue(10);
                balances.Post();
            }
            for (balances.First(); !balances.Eof(); balances.Next()) {
                balances.Edit();
                // Only a quantity of zero is replaced. The 25 typed in the client dialog stays 25,
                // and the imported 150 and 70 stay as they came from the file.
                if (balances.FieldByName(QStringLiteral("total_quantity")).AsFloat() == 0)
                    balances.FieldByName(QStringLiteral("total_quantity")).SetValue(10);
                // With the proprietary code and its issuer cleared, the security is named by its
                // registration number alone. The class becomes EQUT even for rows that came in as
                // MFUN, and the list's rests are given the same pair below, so that balances and
                // rests speak of one security.
                balances.FieldByName(QStringLiteral("proprietary_security_code")).Clear();
                balances.FieldByName(QStringLiteral("ps_issuer")).Clear();
                balances.FieldByName(QStringLiteral("security_classification")).SetAsString(QStringLiteral("EQUT"));
                balances.FieldByName(QStringLiteral("state_reg_num")).SetAsString(QStringLiteral("1-01-00001-A"));
                balances.Post();
            }
        }
        // The rests belong to the whole list and not to an owner, so they are handled once, after
        // the loop over the owners. Number and class must stay equal to those written to the
        // balances above.
        TDataSet& rests = list.tblOrderRest();
        for (rests.First(); !rests.Eof(); rests.Next()) {
            rests.Edit();
            rests.FieldByName(QStringLiteral("security_code")).SetAsString(QString());
            rests.FieldByName(QStringLiteral("state_regi")).SetAsString(QStringLiteral("1-01-00001-A"));
            rests.FieldByName(QStringLiteral("sec_class")).SetAsString(QStringLiteral("EQUT"));
            rests.Post();
        }
    }

    // The id of the owner of that name.
    static int OwnerNamed(TDBOrder62& list, const QString& name)
    {
        // The full name has to match exactly; the short name shown in the tree is not looked at.
        // With two owners of one name the first is returned, and with none the result is 0, which
        // the test reads as "not in the list".
        TDataSetClone& holders = list.tblClone(o62Shareholders);
        for (holders.First(); !holders.Eof(); holders.Next())
            if (holders.FieldByName(QStringLiteral("name")).AsString() == name)
                return holders.FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger();
        return 0;
    }

    // A column of the owner's rows of that table, as the list holds them.
    static QStringList RowsOf(TDBOrder62& list, const char* table, int holder, const char* column)
    {
        // Only "person_reg_docs" selects the documents; any other table name selects the balances.
        const int set = QLatin1String(table) == QLatin1String("person_reg_docs") ? int(o62PersonRegDocs)
                                                                                 : int(o62SecBalances);
        QStringList values;
        TDataSetClone& rows = list.tblClone(set);
        // The clone holds the rows of all owners, so each row is compared with the wanted owner's
        // id. An owner without rows gives an empty list.
        for (rows.First(); !rows.Eof(); rows.Next())
            if (rows.FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger() == holder)
                values << rows.FieldByName(QLatin1String(column)).AsString();
        return values;
    }

    static void SetField(TDataSet& rows, const char* field, const QVariant& value)
    {
        // Edit() is called only for the first field of a series; the following calls find the set
        // already in editing and leave it so. The values thus gather in one edit, which the caller
        // has to end with a single Post().
        if (rows.State() == dsBrowse)
            rows.Edit();
        rows.FieldByName(QLatin1String(field)).SetValue(value);
    }
};

TEST_F(Reestr08EditorJourney, AListMadeByHandGetsOwnersFromTheDirectoryAndAFileIsCheckedSignedAndSent)
{
    const QString dbf = WriteDbf();
    const QString delivered = WriteDeliveredList();
    // The program's clock stands still but for the journey's steps; the test
    // keys are valid from the moment they were made.
    const QDateTime start = QDateTime::currentDateTime().addSecs(60);
    // Adding a minute before the seconds are cut off keeps the clock from starting in the past:
    // 12:00:30 becomes 12:01:30 and then 12:01:00. Cutting alone would give 12:00:00, possibly
    // earlier than the moment the keys were made.
    ManualClock clock(QDateTime(start.date(), QTime(start.time().hour(), start.time().minute())));
    ScopedClock onClock(clock);
    // The journey's findings are gathered in these variables and checked after it. An ASSERT_
    // inside one of the lambdas leaves only that lambda, so the starting values are chosen to fail
    // the final checks if a step is never reached.
    int docId = 0;
    bool merged = false;
    bool removedGone = false;
    QStringList pages;
    QStringList tree;
    QStringList checked;
    QStringList statuses;
    QStringList sent;
    QString packageXml;
    // Starts as a fault and is cleared only when a file has passed the schema, so a package with
    // nothing to validate fails the test too.
    QString packageFault = QStringLiteral("(no XML in the package)");
    bool editorOpened = false;
    bool chosen = false;
    bool imported = false;
    bool documentAdded = false;
    bool balanceEdited = false;
    QStringList addedDocuments;
    QStringList quantities;
    QString printed;
    Journey([&](TfrmMain& window) {
        // The same code stands in the FIRMID column of the DBF rows.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        SetExchangeFolders(m_exchange);
        // Stays in force until the end of this lambda, since the signing comes near its end.
        ScopedDialogRunner runner(AnswerJourneyKeyPassword);
        // Taken before anything is created, to tell a newly saved document from those already
        // stored.
        const int before = LastDocId();
        // The steps are queued before the menu action that opens the windows, as a modal window
        // holds up its caller until it is closed. The first step answers the new-document dialog,
        // the second the order's editing window. The same script is used again for signing and for
        // the preview, so it has to live as long as they do.
        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* dialog = dynamic_cast<TfrmNewTranzit*>(&modal);
            ASSERT_NE(dialog, nullptr) << modal.metaObject()->className();
            dialog->ed_ORDER_T_ID->SetText(QStringLiteral("4RESTR08"));
            // Emitted by hand, because setting the text from code does not move the focus out of
            // the field as a user would.
            emit dialog->ed_ORDER_T_ID->CodeExit();
            dialog->ceRecipientCode->SetText(kRegistrar);
            // The format is looked for as part of an entry's text. If no entry has it, findText()
            // gives -1 and the dialog's own choice is left standing.
            const int version = dialog->cbDocVersion->findText(QStringLiteral("FCDR_13_01"), Qt::MatchContains);
            if (version >= 0)
                dialog->cbDocVersion->setCurrentIndex(version);
            dialog->btOk->click();
            // A dialog still visible after OK has refused the input. It is rejected so that its
            // modal loop ends and the test fails with the messages shown instead of hanging.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog stays open: " << Texts().join(QLatin1Char('/')).toStdString();
                dialog->reject();
            }
        });
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1100, 1000);
            // The captions are kept for the failure message below and for the later check that the
            // page for manual entry is there.
            if (auto* tabs = edit->findChild<QTabWidget*>(QStringLiteral("PageControl1")))
                for (int i = 0; i < tabs->count(); ++i)
                    pages << tabs->tabText(i);
            auto* page = ShownPage<TFrameRegisterOfShareholders2>(*edit);
            ASSERT_NE(page, nullptr) << pages.join(QLatin1Char('/')).toStdString();
            // The header as the user types it.
            TDataSet& header = page->tblOrder();
            SetField(header, "issuer_code", QStringLiteral("ISS-1"));
            SetField(header, "issuer_name", QStringLiteral("АО Эмитент-Фонды"));
            SetField(header, "ogrn_code", QStringLiteral("1027700000011"));
            // The same registration number as in the DBF file, the delivered list and the
            // completed balances.
            SetField(header, "pif_reg_num", QStringLiteral("1-01-00001-A"));
            SetField(header, "pif_name", QStringLiteral("ПИФ Первый"));
            SetField(header, "corporate_action_code", QStringLiteral("DVCA"));
            SetField(header, "record_date", QDate(2024, 1, 15));
            SetField(header, "message_function", QStringLiteral("NEWM"));
            SetField(header, "information_indicator", QStringLiteral("ADDB"));
            SetField(header, "out_doc_num", QStringLiteral("ИСХ-8"));
            SetField(header, "in_doc_num", QStringLiteral("ВХ-8"));
            header.Post();
            // The registered person whose account the list is about.
            TDataSet& holder = page->frmAccountHolderInfo->qPersonDtl();
            // Serves twice: as the prefix of the holder's columns below, and as the person_type of
            // his registration document.
            const QString role = page->frmAccountHolderInfo->Role();
            for (const auto& [column, value] :
                 {std::pair{"person_name", QStringLiteral("Депозитарий")}, std::pair{"account_number", QStringLiteral("ACC-D")},
                  std::pair{"account_type", QStringLiteral("NO")}, std::pair{"ogrn", QStringLiteral("1027700000099")},
                  std::pair{"country", QStringLiteral("RU")}, std::pair{"postal_index", QStringLiteral("101000")},
                  std::pair{"address", QStringLiteral("Москва")}, std::pair{"firm_or_person", QStringLiteral("LEGL")}}) {
                // A column is tried by its plain name first and then with the role in front: for a
                // role X, "country" is followed by "X_country". One that is found under neither
                // name fails the test, but the loop goes on with the rest.
                TField* field = holder.FindField(QLatin1String(column));
                if (!field)
                    field = holder.FindField(role + QLatin1Char('_') + QLatin1String(column));
                if (!field) {
                    ADD_FAILURE() << "no column " << column;
                    continue;
                }
                if (holder.State() == dsBrowse)
                    holder.Edit();
                field->SetValue(value);
            }
            // Had no column been found, the set would still be browsing, with nothing to post.
            if (holder.State() != dsBrowse)
                holder.Post();
            // Its registration document, as the documents list adds it.
            TDataSet& documents = page->frmAccountHolderInfo->qPersonRegDocs();
            documents.Append();
            // The row is written straight to the set, so its key has to be supplied here, above
            // those already stored. The holder has been posted by now, and his person_dtl_id links
            // the document to him.
            documents.FieldByName(QStringLiteral("person_reg_doc_id")).SetAsInteger(Above("person_reg_docs", "person_reg_doc_id"));
            documents.FieldByName(QStringLiteral("person_dtl_id"))
                .SetValue(holder.FieldByName(QStringLiteral("person_dtl_id")).Value());
            documents.FieldByName(QStringLiteral("person_type")).SetAsString(role);
            documents.FieldByName(QStringLiteral("doc_type")).SetAsString(QStringLiteral("SVID"));
            documents.FieldByName(QStringLiteral("doc_type_name")).SetAsString(QStringLiteral("Свидетельство"));
            documents.FieldByName(QStringLiteral("doc_num")).SetAsString(QStringLiteral("77-1"));
            documents.FieldByName(QStringLiteral("doc_date")).SetValue(QDate(2002, 3, 4));
            documents.FieldByName(QStringLiteral("org")).SetAsString(QStringLiteral("ИФНС 1"));
            documents.Post();
            // The list behind the open document. The steps inside the editor read their results
            // from it directly, not from the widgets.
            TDBOrder62* list = CurrentDBOrder62();
            ASSERT_NE(list, nullptr);
            // Answered() takes what to do in the dialog first and what opens it second, and its
            // result tells whether the dialog was answered. The calls are nested as the windows
            // are: each inner dialog is opened and closed while the outer one is still up.
            editorOpened = Answered<TfrmO62_OwnerList>(
                [&](TfrmO62_OwnerList& editor) {
                    QTest::qWait(200);
                    // The file has to be in place before the wizard's open button asks for one.
                    dialogs.openFiles = {dbf};
                    imported = Answered<TfrmO62_ImportDialog>(
                        [&](TfrmO62_ImportDialog& wizard) {
                            // Chosen before the file is opened: Cyrillic names come out right only
                            // in the code page they were written in, and the owners are later
                            // looked up by their exact names.
                            wizard.cbCod->setCurrentIndex(icpDos);
                            wizard.btnOpen->click();
                            wizard.GoNext();
                            wizard.GoNext();
                            wizard.done(QDialog::Accepted);
                        },
                        [&] { editor.tbImportList->trigger(); });
                    // The file's security became the list's one rest.
                    EXPECT_EQ(list->tblOrderRest().RecordCount(), 1) << Texts().join(QLatin1Char('/')).toStdString();
                    chosen = Answered<TfrmO62SelectFromDirectory>(
                        [&](TfrmO62SelectFromDirectory& dialog) {
                            dialog.edClientCode->SetText(QStringLiteral("C1"));
                            // Called directly so that the dialog takes up the code just set before
                            // OK is pressed.
                            dialog.ClientCodeChanged();
                            dialog.btOkClick();
                        },
                        [&] { editor.btNew->trigger(); });
                    // The registrar's delivered list merged in, then one of its
                    // owners removed.
                    clock.advanceMs(5 * 60 * 1000);
                    // Replaces the DBF file as the answer to the next request for a file. The same
                    // import action is used, but there is no wizard to answer this time, so it is
                    // triggered outside Answered().
                    dialogs.openFiles = {delivered};
                    editor.tbImportList->trigger();
                    QApplication::processEvents();
                    const int gone = OwnerNamed(*list, QStringLiteral("Петров Пётр Петрович"));
                    // Both delivered owners have to be found, and this is settled before one of
                    // them is removed.
                    merged = gone != 0 && OwnerNamed(*list, QStringLiteral("ООО Василёк")) != 0;
                    // Without the owner there is nothing to focus, and the delete action would
                    // fall on whichever owner is current.
                    if (gone != 0) {
                        Focused(editor, gone);
                        // The answer is prepared beforehand, because the question comes up while
                        // trigger() is still running.
                        journeyMessages.Answer(IDYES); // "Вы уверены, что хотите удалить запись?"
                        editor.btDel->trigger();
                        QApplication::processEvents();
                    }
                    // This is also true if the owner was never merged in; the check of "merged"
                    // rules that case out.
                    removedGone = OwnerNamed(*list, QStringLiteral("Петров Пётр Петрович")) == 0;
                    // The file's legal entity gets its registration document
                    // in manual editing, through the documents list's "add".
                    Focused(editor, OwnerNamed(*list, QStringLiteral("ООО Ромашка")));
                    // The outcome is not kept here. What counts is the next step, where a document
                    // is added in manual editing.
                    Answered<TdlgWarningEditArm>([](TdlgWarningEditArm& warning) { warning.BOk->click(); },
                                                 [&] { editor.tbEditMode->trigger(); });
                    documentAdded = Answered<TfrmPersonRegDoc>(
                        [&](TfrmPersonRegDoc& item) {
                            // The Legl fields are filled because this owner is a legal entity. The
                            // date is typed as day, month, year: 7 June 2005.
                            Type(*item.edLeglDocType, QStringLiteral("OGRN"));
                            TypeLine(*item.edDocNumberLegl, QStringLiteral("1027700000022"));
                            TypeLine(*item.edDocDateLegl, QStringLiteral("07.06.2005"));
                            TypeLine(*item.edOrgLegl, QStringLiteral("ИФНС 2"));
                            item.btOk->click();
                        },
                        [&] { editor.frmOLAnketa->frmPersonRegDocs->bt_Add->click(); });
                    // Read before Completed() runs, so the list holds just what the dialog stored,
                    // and a single number is expected.
                    addedDocuments = RowsOf(*list, "person_reg_docs",
                                       OwnerNamed(*list, QStringLiteral("ООО Ромашка")), "doc_num");
                    // The directory's owner gets his quantity in his client
                    // dialog, opened by "Изменить".
                    Focused(editor, OwnerNamed(*list, QStringLiteral("ООО Новый владелец")));
                    // Two dialogs deep: "Изменить" opens the client dialog, whose balances frame
                    // opens the dialog of one balance. The inner OK has to come first, and the
                    // outer one then closes the client dialog with the new quantity.
                    balanceEdited = Answered<TfrmO62SelectFromDirectory>(
                        [&](TfrmO62SelectFromDirectory& dialog) {
                            TfrmOlSecBalances& balances = *dialog.pnQuantity->frmOlSecBalances;
                            Answered<TfrmOISecBalancesTotaltem>(
                                [&](TfrmOISecBalancesTotaltem& item) {
                                    TypeLine(*item.edQuantity, QStringLiteral("25"));
                                    item.btOk->click();
                                },
                                [&] { balances.bt_Edit->click(); });
                            dialog.btOkClick();
                        },
                        [&] { editor.btEdit->trigger(); });
                    // Also read before Completed(), which would give an owner without a quantity
                    // 10 units. Finding 25 here shows that it came through the dialogs.
                    quantities = RowsOf(*list, "ol_sec_balances",
                                        OwnerNamed(*list, QStringLiteral("ООО Новый владелец")), "total_quantity");
                    Completed(*list);
                    // Shown anew after the changes made directly in the sets, so that the names
                    // read below reflect them.
                    editor.ShowTree();
                    const QAbstractItemModel* model = editor.tlClients->model();
                    const QModelIndex root = editor.tlClients->rootIndex();
                    // The owners stand on the second level, under folders. Only the part of a
                    // caption before the first carriage return is kept, so "A\rB" gives "A".
                    for (int i = 0; i < model->rowCount(root); ++i) {
                        const QModelIndex folder = model->index(i, 0, root);
                        for (int j = 0; j < model->rowCount(folder); ++j)
                            tree << model->index(j, 0, folder).data().toString().section(QLatin1Char('\r'), 0, 0);
                    }
                    Picture(editor, QStringLiteral("reestr08-made-editor.png"));
                    // Closes the editor, which lets the click that opened it return. Only then can
                    // the order itself be checked and saved.
                    editor.done(QDialog::Accepted);
                },
                [&] { page->btShowRegisterList->click(); });
            checked = CheckAndSave(*edit);
            // The checker's error lines are added to the outcome of the check. The test later
            // expects exactly one line in all, the one saying that no errors were found, so any
            // further line fails it.
            checked << OrderSyntaxChecker().ErrorLines();
        });
        Trigger(window, "acCreateNewReestrOrder");
        // Waits up to ten seconds for both queued steps to be done; the next check makes sure that
        // no window came up which no step was meant for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000)) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
        // With 41 as the last id before, a 42 now is the new document, while a 41 still there
        // gives 0 and means nothing was saved.
        docId = LastDocId() > before ? LastDocId() : 0;
        ASSERT_NE(docId, 0) << Texts().join(QLatin1Char('/')).toStdString();
        ASSERT_TRUE(ShowInList(window, docId, ListingCategory(docId)));
        // The clock does not run by itself, so the half hour between making the list and signing
        // it has to be set here.
        clock.advanceMs(30 * 60 * 1000);
        statuses = SignedAndSent(window, docId, script, sent);
        // "Просмотр" of the sent list, found again in its category; the
        // journey's script, which watches every window, is the one that
        // answers the preview.
        if (ShowInList(window, docId, ListingCategory(docId)))
            printed = PreviewedPdf(window, script, QStringLiteral("reestr08-made.pdf"));
        // Exactly one package is expected. Returning here leaves packageFault at its starting
        // text, so the schema check after the journey fails.
        if (sent.size() != 1)
            return;
        const QMap<QString, QByteArray> opened = OpenPackage(m_exchange.file(QStringLiteral("out/")) + sent[0]);
        for (auto it = opened.cbegin(); it != opened.cend(); ++it) {
            // WINF.XML is left out whatever the case of its name; the other entries are read as
            // signed XML and validated.
            if (it.key().compare(QLatin1String("WINF.XML"), Qt::CaseInsensitive) == 0)
                continue;
            const QString content = m_exchange.file(QStringLiteral("content.xml"));
            QByteArray xml;
            // Yields the content both as a file, which the schema check reads, and as bytes, which
            // become the text searched for the owners' names.
            ReadSignedXml(it.value(), m_exchange.file(QStringLiteral("signed.p7")), content, xml);
            packageXml = AnsiToUnicode(xml);
            try {
                CheckXMLFileAgainstXSD(content, GetXSDContainer().Get(kRegistrarListSchema, true));
                packageFault.clear();
            } catch (const EValidateErorr& e) {
                packageFault = e.Reason;
            }
        }
    });
    EXPECT_TRUE(pages.contains(QStringLiteral("Ввод списка вручную"))) << pages.join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(editorOpened);
    EXPECT_TRUE(chosen) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(imported) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(merged) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(removedGone);
    EXPECT_TRUE(documentAdded) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(addedDocuments, QStringList{QStringLiteral("1027700000022")});
    EXPECT_TRUE(balanceEdited) << Texts().join(QLatin1Char('/')).toStdString();
    // Fatal, because the next line takes the first element.
    ASSERT_EQ(quantities.size(), 1);
    // Compared as a number, so the way the quantity is written, 25 or 25.00, makes no difference.
    EXPECT_EQ(quantities[0].toDouble(), 25.0) << quantities[0].toStdString();
    // Sorted so that the order of folders and owners does not matter; the expected names below
    // must therefore be kept in sorted order too.
    tree.sort();
    // The tree names each owner by his short name, a delivered one by his name.
    EXPECT_EQ(tree, (QStringList{QStringLiteral("Иванов Иван Иванович"), QStringLiteral("ООО Василёк"),
                                 QStringLiteral("ООО Новый"), QStringLiteral("ООО Ромашка")}))
        << tree.join(QLatin1Char('/')).toStdString();
    // Equality with a one-line list also proves that the syntax checker had no error lines to add.
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << checked.join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(statuses.join(QLatin1Char(' ')).contains(QStringLiteral("acSignDoc:SEND acSendDoc:")))
        << statuses.join(QLatin1Char(' ')).toStdString();
    // On failure the message shows the XML from the list of owners onwards, where the owners' data
    // stands.
    EXPECT_EQ(packageFault.toStdString(), std::string()) << packageXml.mid(packageXml.indexOf(QStringLiteral("<register_list>"))).toStdString();
    // The package has to carry the full names, so the directory's owner is looked for as "ООО
    // Новый владелец" and not by the short name from the tree.
    for (const char* name : {"ООО Новый владелец", "Иванов Иван Иванович", "ООО Ромашка", "ООО Василёк"}) {
        EXPECT_TRUE(packageXml.contains(QString::fromUtf8(name))) << name;
    }
    // The surname alone is searched for, to catch the removed owner in any spelling of his full
    // name. An empty text would pass this too, but it would already have failed the search for the
    // owners kept.
    EXPECT_FALSE(packageXml.contains(QStringLiteral("Петров"))) << "the removed owner is not sent";
    for (const char* name : {"ООО Новый владелец", "Иванов Иван Иванович", "ООО Ромашка", "ООО Василёк"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(name))) << name << "\n" << printed.toStdString();
    // As with the package, this means something only together with the names found in the print
    // just above.
    EXPECT_FALSE(printed.contains(QStringLiteral("Петров"))) << "the removed owner is not printed";
}

} // namespace
