// Saving a document to a file (Выгрузить) whose stored statement or template
// this build has not written yet.
#include "XmlDocsTestSupport.h"

#include "core/MsgDialogs.h"
#include "documents/lookups/StoredTexts.h"
#include "documents/manager/DocManager.h"
#include "documents/ports/DocumentWriter.h"
#include "xml/docs/DocumentWriterPort.h"

#include "../documents/fakes/FakeFileDialogs.h"
#include "StatementLog.h"

#include <QFileInfo>

namespace {

// The document manager with the program's own XML writer; the file name is
// the test's answer to the save dialog.
class UnwrittenTextDownload : public XmlDocsTest
{
protected:
    void SetUp() override
    {
        XmlDocsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_previousWriter = SetDocumentWriter(nullptr);
        InstallDocumentWriterPort();
        ParamStore()->SetPBNS(QStringLiteral("LastDir"), m_dir.path());
    }
    void TearDown() override
    {
        SetDocumentWriter(m_previousWriter);
        XmlDocsTest::TearDown();
    }

    FakeFileDialogs dialogs;
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};

private:
    IDocumentWriter* m_previousWriter = nullptr;
};

// Descriptor 182 (order 16/2) writes its XML from statement xml170_8 by
// template MF170 of format version 6.
TEST_F(UnwrittenTextDownload, AnOrderWhoseStatementOrTemplateIsNotWrittenIsRefusedNamingItAndNothingOfItIsSent)
{
    const int order = AddOrder(182);
    // The file written at the end holds no order of the format: the orders'
    // schema the descriptor has would refuse it.
    Exec(QStringLiteral("update order_descriptors set xml_schema_id = null where order_desc_id = 182"));
    // The batch header takes the order's columns from the statement too.
    const QString written = QStringLiteral(
        "select o.deposit_c, o.contrag_c, o.contr_d_id, o.createdate, od.order_type_id as order_t_id, o.execute_dt, "
        "o.expirat_dt, 'written-statement'::varchar as a from orders o "
        "join order_descriptors od on od.order_desc_id = o.order_desc_id where o.doc_id = %d");
    const QString marker = QStringLiteral("\r\n@NOT_WRITTEN_YET@\r\n");
    const struct
    {
        const char* what;
        QString statement;
        QString templateText;
        QString error;
    } cases[] = {
        {"statement", marker, QStringLiteral("<MF170><#a></MF170>"),
         QStringLiteral("Текст «xml170_8» (запрос в sqls) в этой сборке ещё не написан")},
        {"template", written, marker,
         QStringLiteral("Текст «MF170» (шаблон в xml_templates, версия 6) в этой сборке ещё не написан")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bound(QStringLiteral("update sqls set sql_str = ? where sql_id = 'xml170_8'"), {c.statement});
        Bound(QStringLiteral("update xml_templates set xml_template = ? where xml_template_name = 'MF170' "
                             "and xml_version = '6'"),
              {c.templateText});
        dialogs.saveName = m_dir.file(QStringLiteral("order170.xml"));
        StatementLog log;
        EXPECT_EQ(ErrorOf<EStoredTextNotWritten>([&] { DocManager().DownloadDoc(order); }), c.error);
        const QStringList sent = log.Commands();
        EXPECT_FALSE(sent.isEmpty()) << "the lookups before the check are traced";
        EXPECT_EQ(sent.filter(QStringLiteral("@")), QStringList());
        EXPECT_EQ(sent.filter(QStringLiteral("written-statement")), QStringList());
        EXPECT_FALSE(QFileInfo::exists(dialogs.saveName));
    }

    // Written, the same document is saved.
    Bound(QStringLiteral("update sqls set sql_str = ? where sql_id = 'xml170_8'"), {written});
    Bound(QStringLiteral("update xml_templates set xml_template = ? where xml_template_name = 'MF170' and xml_version = '6'"),
          {QStringLiteral("<MF170><#a></MF170>")});
    EXPECT_TRUE(DocManager().DownloadDoc(order));
    EXPECT_TRUE(Body(dialogs.saveName).endsWith(QStringLiteral("<MF170><a>written-statement</a></MF170></Document></Batch>")))
        << Body(dialogs.saveName).toStdString();
}

} // namespace
