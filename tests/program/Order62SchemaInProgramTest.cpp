// The owner lists of order 62 through the program as InstallProgram()
// installs it: on a database brought to the current version and on one that
// reached it before this build (its schema row and descriptors as that build
// left them), the start leaves the orders' schema of this build in row 1 and
// the descriptors of the three versions naming it, and a list the owner-list
// blocks write validates against the schema its descriptor names.
#include "ProgramWalkSupport.h"
#include "TempDir.h"

#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/unloader/Order62Versions.h"
#include "ownerlists/unloader/RegisterOfShareholders.h"
#include "updatelib/UpdateContext.h"
#include "xml/XMLDocHelper.h"
#include "xml/XsdValidation.h"

#include <QFile>

namespace {

class Order62SchemaInProgram : public ProgramWalkWithUpdateLibrary
{
protected:
    // A document with one register list and one shareholder with a balance;
    // its id.
    int AddList()
    {
        const int doc = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                              "doc_read, user_created) values (now(), 'ORDER', 'L-62', 'EDIT', 'WORK', "
                                              "'N', 'Y') returning doc_id"))
                            .toInt();
        Exec(QStringLiteral("insert into ol_order62 (doc_id, account_code, section_code, owner_name) values "
                            "(%1, '12345', 'S01', 'Держатель');"
                            "insert into ol_register_list (ol_register_id, doc_id, register_list_category) values "
                            "(9000001, %1, 'ADD');"
                            "insert into ol_shareholders (ol_shareholder_id, ol_register_id, shareholder_category, "
                            "shareholder_code, name, individual_or_entity) values (9000001, 9000001, 'ADD', 'SH', "
                            "'Владелец', 'LEGL');"
                            "insert into ol_sec_balances (ol_sec_balance_id, ol_shareholder_id, "
                            "proprietary_security_code, total_quantity) values (9000001, 9000001, 'SEC', 10)")
                 .arg(doc));
        return doc;
    }

    QString Keys()
    {
        return Column(QStringLiteral("select order_desc_id || ':' || coalesce(xml_schema_id::text, '-') from "
                                     "order_descriptors where order_desc_id in (146, 501, 503) order by 1"));
    }

    // The schema of the descriptor as a file.
    QString SchemaFile(int descriptor)
    {
        const QByteArray bytes = Scalar(QStringLiteral("select s.xml_schema from xml_schemas s join order_descriptors d on "
                                                       "d.xml_schema_id = s.xml_schema_id where d.order_desc_id = %1")
                                            .arg(descriptor))
                                     .toByteArray();
        const QString name = m_exchange.file(QStringLiteral("schema%1.xsd").arg(descriptor));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return name;
    }

    void CheckAfterTheStart()
    {
        const int doc = AddList();
        QString written;
        Walk([&](TfrmMain&) {
            TDBOrder62 order(doc);
            written = m_exchange.file(QStringLiteral("list.xml"));
            WriteRegisterOfShareholdersFile(order, *Order62FileVersionOfType(503), written);
        });
        EXPECT_EQ(Scalar(QStringLiteral("select xml_schema from xml_schemas where xml_schema_id = 1")).toByteArray(),
                  LoadResourceBytes(QStringLiteral("printforms/BASEXSD")));
        EXPECT_EQ(Keys(), QStringLiteral("146:1,501:1,503:1"));
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_TRUE(text.contains("<id>12345/KRZD/S01</id>")) << text.toStdString();
        for (int descriptor : {146, 501, 503}) {
            SCOPED_TRACE(descriptor);
            TXMLParseError error;
            const std::shared_ptr<const TCompiledSchema> schema = CompileSchema(SchemaFile(descriptor), error);
            ASSERT_TRUE(schema) << error.Reason.toStdString();
            TXMLDocHelper xml;
            xml.LoadFromFile(written);
            EXPECT_EQ(schema->Validate(xml.Intf()).Reason, QString());
        }
    }

    TempDir m_exchange;
};

TEST_F(Order62SchemaInProgram, ADatabaseAtTheCurrentVersionDescribesTheOwnerListsFile)
{
    CheckAfterTheStart();
}

TEST_F(Order62SchemaInProgram, ADatabaseThatReachedTheVersionBeforeThisBuildTakesTheSchemaAtTheStart)
{
    Exec(QStringLiteral("update xml_schemas set xml_schema = null where xml_schema_id = 1;"
                        "update order_descriptors set xml_schema_id = null where order_desc_id in (146, 501, 503);"
                        "update control set varvalue = 'earlier build' where systemid = 'SYS' and "
                        "varname = 'RESOURCES_DIGEST'"));
    CheckAfterTheStart();
}

} // namespace
