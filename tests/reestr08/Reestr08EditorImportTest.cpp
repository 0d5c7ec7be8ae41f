// "Импорт списка" of the owner-list editor over a registrar's list: a file of
// a version the merge reads lands in the tree, one of another version or one
// whose securities the list does not have is refused with its text and
// leaves the list as it was, and a DBF file waits for the list's record date.
#include "Reestr08Support.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DataSetClone.h"
#include "core/data/KvbTable.h"
#include "core/data/KVBClientDataSet.h"
#include "ownerlists/editor/O62OwnerList.h"
#include "ownerlists/editor/OwnerListImportRules.h"
#include "ownerlists/files/Reestr08Blocks.h"
#include "ownerlists/model/DBOrder62.h"
#include "xml/docs/DocToXML.h"
#include "../documents/fakes/FakeFileDialogs.h"

#include <QAction>
#include <QApplication>

namespace {

class Reestr08EditorImport : public Reestr08Test
{
protected:
    void SetUp() override
    {
        Reestr08Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_previous = SetDocToXMLUnloaders(m_registry.get());
    }

    void TearDown() override
    {
        m_window.reset();
        SetCurrentDBOrder62(nullptr);
        m_order.reset();
        m_header.reset();
        SetDocToXMLUnloaders(m_previous);
        Reestr08Test::TearDown();
    }

    // A registrar's list without record date whose rest is the security
    // "R-1", opened in the editor.
    void OpenEditor()
    {
        const TReestrDoc d = NewReestrDoc();
        Insert(QStringLiteral("pg_register_of_shareholders"), {{"tranzit_doc_id", d.transit}, {"issuer_code", "OLD"}});
        AddTransitRest(d.transit, "R-1", "ESVU", "", "");
        m_order = std::make_unique<TDBOrder62>(d.doc);
        m_order->SetDestination(o62dNew);
        m_header = OpenParamQuery(QStringLiteral("select * from pg_register_of_shareholders where tranzit_doc_id = :P0"),
                                  {d.transit});
        m_order->SettblOrder62(m_header.get());
        SetCurrentDBOrder62(m_order.get());
        m_window = std::make_unique<TfrmO62_OwnerList>();
        m_window->show();
        QApplication::processEvents();
    }

    QString File(const QString& security, const QString& version = QStringLiteral("FCDR_12_02"))
    {
        return ReestrFile(QStringLiteral("<REGISTER_OF_SHAREHOLDERS><version>%1</version><header><link><out_doc_num>"
                                         "NEW-O</out_doc_num></link></header><issuer><id><id>NEW</id></id><name>Новый"
                                         "</name></issuer><corporate_action_code>MEET</corporate_action_code>"
                                         "<register_list><shareholder><shareholder_id><id>H1</id></shareholder_id>"
                                         "<shareholder_info><postal_name><name>Владелец</name></postal_name>"
                                         "</shareholder_info><security_balance><security><security_classification>"
                                         "ESVU</security_classification><state_reg_num>%2</state_reg_num></security>"
                                         "<total><units>7</units></total></security_balance></shareholder>"
                                         "</register_list></REGISTER_OF_SHAREHOLDERS>")
                              .arg(version, security));
    }

    // Imports the file, the header question answered No; the messages.
    QStringList Import(const QString& fileName)
    {
        FakeFileDialogs files;
        files.openFiles = {fileName};
        RecordingMessageService messages;
        messages.Answer(IDNO);
        ScopedMessageService service(messages);
        m_window->tbImportList->trigger();
        EXPECT_TRUE(files.calls.value(0).startsWith(QStringLiteral("Open Файлы со списком (*.xml; *.dbf)")));
        return messages.Texts();
    }

    int Holders() { return m_order->tblClone(o62Shareholders).RecordCount(); }

    std::unique_ptr<TDBOrder62> m_order;
    std::unique_ptr<TKVBQuery> m_header;
    std::unique_ptr<TfrmO62_OwnerList> m_window;
    const TUnloaderCollection* m_previous = nullptr;
};

TEST_F(Reestr08EditorImport, ARegistrarsFileLandsInTheTreeAfterTheHeaderQuestion)
{
    OpenEditor();
    EXPECT_EQ(Import(File(QStringLiteral("R-1"))), QStringList{kFillHeaderQuestion});
    EXPECT_EQ(Holders(), 1);
    EXPECT_TRUE(m_window->Modified());
    EXPECT_TRUE(m_window->Manager().NodeCount() >= 2);
}

TEST_F(Reestr08EditorImport, ASecurityTheListLacksIsRefusedAndTheListStaysAsItWas)
{
    OpenEditor();
    EXPECT_EQ(Import(File(QStringLiteral("R-2"))), (QStringList{kFillHeaderQuestion, SecBalanceMismatchText()}));
    EXPECT_EQ(Holders(), 0);
    EXPECT_FALSE(m_window->Modified());
}

TEST_F(Reestr08EditorImport, AVersionTheMergeDoesNotReadIsRefused)
{
    OpenEditor();
    EXPECT_EQ(Import(File(QStringLiteral("R-1"), QStringLiteral("FCDR_13_01"))), QStringList{kWrongXmlFormatText});
    EXPECT_EQ(Holders(), 0);
}

// The registrar's list has no record date yet: a DBF file goes to no wizard.
TEST_F(Reestr08EditorImport, ADbfFileWaitsForTheRecordDate)
{
    OpenEditor();
    EXPECT_EQ(Import(QStringLiteral("/in/owners.DBF")), QStringList{kNoRecordDateText});
    EXPECT_EQ(Holders(), 0);
    EXPECT_FALSE(m_window->Modified());
}

} // namespace
