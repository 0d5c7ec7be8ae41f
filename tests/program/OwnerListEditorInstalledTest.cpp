// The owner-list editor's frames in the program as InstallProgram() assembles
// it: an order 62 opened as the current owner list shows its shareholders in
// the table; the questionnaire, account and bank frames show the current one,
// and their checks find what the test spoiled; corrected in the frames and
// saved, the list's file validates against the orders' schema.
#include "ProgramWalkSupport.h"
#include "TempDir.h"

#include "core/data/DataSet.h"
#include "editing/checks/SyntaxChecker.h"
#include "ownerlists/editor/OlAccount.h"
#include "ownerlists/editor/OlAnketa.h"
#include "ownerlists/editor/OlBank.h"
#include "ownerlists/editor/OlShareholderTable.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/unloader/Order62Versions.h"
#include "ownerlists/unloader/RegisterOfShareholders.h"
#include "xml/XMLDocHelper.h"
#include "xml/XsdValidation.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QVBoxLayout>

namespace {

// Runs the owner-list editor's table and its questionnaire, account and bank frames on one order
// whose rows are inserted by SQL. The fixture puts the library beside the program, adds the order
// and extracts the schema. The test then binds the frames to the datasets of a single TDBOrder62,
// so a change made through one of them is seen by the others. Checks run once on the spoiled row
// and once after correction; the order is then stored, opened again by its id and written to XML.
// Texts gathered inside the walk are compared after it ends.
class OwnerListEditorInstalled : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ProgramWalk::SetUp();
        // A skip or fatal failure in the base SetUp() returns only from that function, so it has
        // to be tested here before m_folder is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The start gives the database the orders' schema of this build.
        const QFileInfo library(QStringLiteral(KESTRIN_LIBRARY_PATH));
        // QFile::link() returns false when the name is already taken, so the program's folder must
        // not yet hold a file of this name.
        ASSERT_TRUE(QFile::link(library.absoluteFilePath(),
                                QFileInfo(m_folder->exe()).absoluteDir().filePath(library.fileName())));
    }

    // An order 62 with a legal entity and a natural person whose account
    // type, citizenship and IIN are wrong; its id.
    int AddOrder()
    {
        const int doc = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                              "doc_read, user_created) values (now(), 'ORDER', 'ED-62', 'EDIT', 'WORK', "
                                              "'N', 'Y') returning doc_id"))
                            .toInt();
        // arg() replaces both %1 with the new document's id. Account type 02 goes to both owners,
        // while the wrong citizenship and IIN go only to 9100002. The quantities 10 and 5 return
        // in the table text the test expects.
        Exec(QStringLiteral(
                 "insert into ol_order62 (doc_id, account_code, section_code, owner_name) values "
                 "(%1, '12345', 'S01', 'Держатель');"
                 "insert into ol_register_list (ol_register_id, doc_id, register_list_category) values (9100001, %1, 'ADD');"
                 "insert into ol_shareholders (ol_shareholder_id, ol_register_id, shareholder_category, shareholder_code, "
                 "sh_dtl_code, name, individual_or_entity, tax_status_code, country, account_type, account_code) values "
                 "(9100001, 9100001, 'ADD', 'SH1', 'SH1', 'ООО Ромашка', 'LEGL', '1', 'RU', '02', 'A1'),"
                 "(9100002, 9100001, 'ADD', 'SH2', 'SH2', 'Иванов Иван', 'INDV', '1', 'RU', '02', 'A2');"
                 "update ol_shareholders set nationality = 'DE', iin = '12345', payment_from_nominee = 'N' "
                 "where ol_shareholder_id = 9100002;"
                 "insert into ol_sec_balances (ol_sec_balance_id, ol_shareholder_id, proprietary_security_code, "
                 "total_quantity) values (9100001, 9100001, 'SEC', 10), (9100002, 9100002, 'SEC', 5)")
                 .arg(doc));
        return doc;
    }

    // The function returns a value, so it can use EXPECT but not ASSERT. The local QFile closes on
    // return, which flushes the schema to disk before the caller compiles it.
    QString SchemaFile()
    {
        const QByteArray bytes =
            Scalar(QStringLiteral("select xml_schema from xml_schemas where xml_schema_id = 1")).toByteArray();
        const QString name = m_exchange.file(QStringLiteral("schema1.xsd"));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return name;
    }

    // The check's own result is dropped: what it found is read from the shared checker's lines,
    // joined by line breaks, and is empty when there are none.
    static QString Checked(const std::function<bool()>& check)
    {
        OrderSyntaxChecker().BeginChecking();
        check();
        return OrderSyntaxChecker().ErrorLines().join(QLatin1Char('\n'));
    }

    TempDir m_exchange;
};

TEST_F(OwnerListEditorInstalled, TheFramesShowAndCheckTheCurrentShareholderAndTheCorrectedListIsSaved)
{
    const int docId = AddOrder();
    QString shown;
    QString spoiled;
    QString corrected;
    QString written;
    Walk([&](TfrmMain&) {
        TDBOrder62 order(docId);
        // The order is a local of this lambda, so the current-order pointer is cleared again
        // before the lambda ends.
        SetCurrentDBOrder62(&order);
        // Declared after the order, the host is destroyed before it, along with the frames it
        // owns, while their datasets still exist.
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* table = new TfrmOlShareholderTable(&host);
        auto* anketa = new TfrmOLAnketa(&host);
        auto* account = new TfrmOlAccount(&host);
        auto* bank = new TfrmOlBank(&host);
        for (QWidget* frame : {static_cast<QWidget*>(table), static_cast<QWidget*>(anketa),
                               static_cast<QWidget*>(account), static_cast<QWidget*>(bank)})
            layout->addWidget(frame);
        table->InitializeSHTableFrame(&order, true, nullptr, nullptr, false);
        table->OpenCurrentOL(QString(), QString());
        QStringList codes;
        // RecNo() counts from 1 and model rows from 0: the first record, RecNo 1, reads row 0 and
        // gives "SH1" followed by the text of column 8.
        for (table->Tbl()->First(); !table->Tbl()->Eof(); table->Tbl()->Next())
            codes << table->Tbl()->FieldByName(QStringLiteral("sh_dtl_code")).AsString() + QLatin1Char(' ') +
                         table->Columns()->index(table->Tbl()->RecNo() - 1, 8).data().toString();
        shown = codes.join(QStringLiteral(", "));

        order.tblRegisterList().First();
        // SH2 is the owner with all three wrong values, so it must be the current row before the
        // frames are bound and checked.
        ASSERT_TRUE(order.tblShareholders().Locate(QStringLiteral("ol_shareholder_id"), 9100002));
        anketa->SetDataSet(&order.tblShareholders(), &order.tbl(o62PersonRegDocs), &order.tbl(o62Phones),
                           &order.tbl(o62Codes));
        account->SetIndexList(&order.IndexList());
        account->SetDataSet(&order.tblShareholders(), &order.tbl(o62TaxExempts));
        bank->SetDataSet(&order.tblShareholders(), &order.tbl(o62BankProps), order.BankPropType());
        host.resize(800, 1400);
        host.show();
        QApplication::processEvents();
        spoiled = Checked([&] { return anketa->SyntaxCheck(); }) + QLatin1Char('\n') +
                  Checked([&] { return account->SyntaxCheck(); });

        // Corrected: the row in the frames' dataset, the payment flag in its box.
        TDataSet& holder = order.tblShareholders();
        // This is the dataset the frames were given, not a copy, so the second check sees the
        // posted values.
        holder.Edit();
        holder.FieldByName(QStringLiteral("nationality")).SetAsString(QStringLiteral("RU"));
        holder.FieldByName(QStringLiteral("iin")).Clear();
        holder.FieldByName(QStringLiteral("account_type")).SetAsString(QStringLiteral("01"));
        holder.Post();
        account->SetViewOnly(false);
        account->edPaymentFromNominee->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a user's choice, so
        // the signal is sent by hand.
        emit account->edPaymentFromNominee->activated(1);
        corrected = Checked([&] { return anketa->SyntaxCheck(); }) + Checked([&] { return account->SyntaxCheck(); });
        // The changes must be stored before the second TDBOrder62 below is opened from the same
        // id.
        order.UpdateChange();
        SetCurrentDBOrder62(nullptr);

        TDBOrder62 saved(docId);
        written = m_exchange.file(QStringLiteral("list.xml"));
        WriteRegisterOfShareholdersFile(saved, *Order62FileVersionOfType(503), written);
    });
    EXPECT_EQ(shown, QStringLiteral("SH1 SEC  10 шт., SH2 SEC  5 шт."));
    EXPECT_TRUE(spoiled.contains(QStringLiteral("отличная от RU"))) << spoiled.toStdString();
    EXPECT_TRUE(spoiled.contains(QStringLiteral("не допускается заполнение поля \"ИИН\""))) << spoiled.toStdString();
    EXPECT_TRUE(spoiled.contains(QStringLiteral("Указано недопустимое значение типа счета 02"))) << spoiled.toStdString();
    // Only these two messages must be gone; other findings are allowed. The cleared IIN is
    // confirmed by the query below.
    EXPECT_FALSE(corrected.contains(QStringLiteral("отличная от RU"))) << corrected.toStdString();
    EXPECT_FALSE(corrected.contains(QStringLiteral("типа счета"))) << corrected.toStdString();
    // In SQL, joining text with null gives null, so coalesce turns the cleared IIN into "-". The
    // row goes from DE, 12345, 02, N to RU/-/01/Y.
    EXPECT_EQ(Scalar(QStringLiteral("select nationality || '/' || coalesce(iin, '-') || '/' || account_type || '/' || "
                                    "payment_from_nominee from ol_shareholders where ol_shareholder_id = 9100002"))
                  .toString(),
              QStringLiteral("RU/-/01/Y"));
    TXMLParseError error;
    const std::shared_ptr<const TCompiledSchema> schema = CompileSchema(SchemaFile(), error);
    ASSERT_TRUE(schema) << error.Reason.toStdString();
    TXMLDocHelper xml;
    xml.LoadFromFile(written);
    // An empty reason means the file is valid; otherwise the failure prints the reason itself.
    EXPECT_EQ(schema->Validate(xml.Intf()).Reason, QString());
}

} // namespace
