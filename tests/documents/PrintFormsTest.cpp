/*
 * Covers writing an order's print forms from the database to a folder, and how the document ports
 * behave with and without an installed implementation. The PrintForms tests store templates with
 * AddForm, call SaveReportTemplates with the file names wanted for the report and the style, and
 * then look at the files in the output folder or at the error text. The DocumentPorts tests use no
 * database: they call the ports as they are by default, then with the recording fakes, and check
 * that the default comes back when a fake is destroyed.
 */
#include "documents/lookups/PrintForms.h"
#include "documents/lookups/StoredTexts.h"
#include "documents/ports/CryptoManager.h"
#include "documents/ports/DocViewHost.h"
#include "documents/ports/EditOrderRuler.h"
#include "documents/ports/OrderEditorFactory.h"
#include "documents/ports/XSDContainer.h"

#include "core/files/ZipUtils.h"

#include "DocumentsTestSupport.h"
#include "ErrorOf.h"
#include "PortFakes.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The marker text makes a file that does not exist differ from an empty one when contents are
// compared.
QByteArray ReadFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// An order whose descriptor has print forms of the test's own.
class PrintForms : public SharedDocumentsTest
{
protected:
    void SetUp() override
    {
        SharedDocumentsTest::SetUp();
        // The return in the base SetUp does not end this function, so a skip or failure there is
        // checked again here.
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("insert into order_codes (order_type_id, order_name, doc_type) values ('ZT_PRN', 'Тест', "
                            "'ORDER');"
                            "insert into order_descriptors (order_desc_id, order_type_id, isactive) values "
                            "(990101, 'ZT_PRN', 'Y')"));
        order = AddDocument(QStringLiteral("ORDER"));
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, 990101)").arg(order));
        // A folder of its own below the temporary one: tests can count its entries exactly, and
        // the sources of Zip() do not get among them.
        m_out = m_dir.file(QStringLiteral("out"));
        QDir().mkpath(m_out);
    }

    // A print form of the order's descriptor; its bytes bound.
    void AddForm(int id, const QByteArray& report, const char* archived, const QString& description,
                 const QString& reportName, const QVariant& css, const QString& cssName, const char* active = "Y")
    {
        QSqlQuery q(db());
        // Bound values carry the bytes of an archive unchanged; a ZIP holds zero bytes that would
        // not survive inside the SQL text.
        q.prepare(QStringLiteral("insert into rpt_templates (print_form_id, rpt_template, css_template, archived, "
                                 "description, rpt_filename, css_filename) values (?, ?, ?, ?, ?, ?, ?)"));
        // The order has to follow the column list above. Empty file names are bound as null, which
        // is how a form without a stored name is made.
        for (const QVariant& v : {QVariant(id), QVariant(report), css, QVariant(QLatin1String(archived)),
                                  QVariant(description), reportName.isEmpty() ? QVariant() : QVariant(reportName),
                                  cssName.isEmpty() ? QVariant() : QVariant(cssName)})
            q.addBindValue(v);
        // ASSERT_TRUE returns from this function alone, which is why it is void; the calling test
        // goes on and has to fail by its own checks.
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        Exec(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive) values (990101, %1, '%2')")
                 .arg(id)
                 .arg(QLatin1String(active)));
    }

    // A ZIP archive holding the files.
    QByteArray Zip(const QStringList& names, const QByteArray& body)
    {
        const QString folder = m_dir.file(QStringLiteral("zip-src"));
        QDir().mkpath(folder);
        QStringList files;
        // The file's own name is added to the body, so "zipped " in main.rpt reads "zipped
        // main.rpt" and a mix-up between entries would show.
        for (const QString& name : names)
            files << m_dir.write(QStringLiteral("zip-src/") + name, body + name.toUtf8());
        const QString archive = m_dir.file(QStringLiteral("form.zip"));
        ZipFiles(files, archive);
        return ReadFile(archive);
    }

    QString Out(const QString& name) const { return QDir(m_out).filePath(name); }

    int order = 0;
    QString m_out;
};

TEST_F(PrintForms, TemplatesAreWrittenUnderTheirOwnNamesOrTheGivenOnes)
{
    // This form has no stored names and takes the two names given in the call. The next one has a
    // stored name and is written as second.rpt beside it.
    AddForm(990101, "report one", "N", QStringLiteral("x"), QString(), QByteArray("body { }"), QString());
    AddForm(990102, "report two", "N", QStringLiteral("y"), QStringLiteral("second.rpt"), QVariant(),
            QStringLiteral("second.css"));
    // The last argument switches off the link between descriptor and form, not the form itself.
    AddForm(990103, "inactive", "N", QStringLiteral("z"), QStringLiteral("inactive.rpt"), QVariant(), QString(), "N");
    SaveReportTemplates(order, Out(QStringLiteral("report.rpt")), Out(QStringLiteral("style.css")));
    EXPECT_EQ(ReadFile(Out(QStringLiteral("report.rpt"))), QByteArray("report one"));
    EXPECT_EQ(ReadFile(Out(QStringLiteral("style.css"))), QByteArray("body { }"));
    EXPECT_EQ(ReadFile(Out(QStringLiteral("second.rpt"))), QByteArray("report two"));
    // A stored style name alone creates no file; there must also be style content.
    EXPECT_FALSE(QFile::exists(Out(QStringLiteral("second.css")))) << "the form has no style";
    EXPECT_FALSE(QFile::exists(Out(QStringLiteral("inactive.rpt"))));
}

TEST_F(PrintForms, AnArchivedTemplateIsUnpackedAndItsArchiveStays)
{
    // For an archived form the description names the main file inside the archive. That entry ends
    // up under the requested name, report.rpt, while logo.bmp keeps its own.
    AddForm(990101, Zip({QStringLiteral("main.rpt"), QStringLiteral("logo.bmp")}, "zipped "), "Y",
            QStringLiteral("main.rpt"), QString(), QVariant(), QString());
    SaveReportTemplates(order, Out(QStringLiteral("report.rpt")), QString());
    EXPECT_EQ(ReadFile(Out(QStringLiteral("report.rpt"))), QByteArray("zipped main.rpt"));
    EXPECT_EQ(ReadFile(Out(QStringLiteral("logo.bmp"))), QByteArray("zipped logo.bmp"));
    EXPECT_TRUE(QFile::exists(Out(QStringLiteral("report.ZIP"))));
    EXPECT_FALSE(QFile::exists(Out(QStringLiteral("main.rpt"))));
    // The three entries are report.rpt, logo.bmp and report.ZIP. Hidden ones are counted too, so a
    // leftover working file or folder would be noticed.
    EXPECT_EQ(QDir(m_out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3)
        << "nothing else is left in the folder";
}

TEST_F(PrintForms, AFailedWriteLeavesTheOldFileAndSaysTheFormMayBeOpen)
{
    const QString report = Out(QStringLiteral("report.rpt"));
    m_dir.write(QStringLiteral("out/report.rpt"), "old report");
    // The archive lacks main.rpt, the file named by the description, so unpacking fails after the
    // report from the line above is already in place.
    AddForm(990101, Zip({QStringLiteral("other.rpt")}, "zipped "), "Y", QStringLiteral("main.rpt"), QString(),
            QVariant(), QString());
    // The error has two parts: the general hint that the form may be open, then the actual cause
    // with the path of the archive.
    EXPECT_EQ(ErrorOf([&] { SaveReportTemplates(order, report, QString()); }),
              QStringLiteral("Печатная форма уже открыта. Закройте печатную форму и попробуйте ещё раз.\n"
                             "В архиве печатной формы \"%1\" нет файла \"main.rpt\"")
                  .arg(Out(QStringLiteral("report.ZIP"))));
    EXPECT_EQ(ReadFile(report), QByteArray("old report"));
}

TEST_F(PrintForms, StoredNamesNeverLeaveTheFolder)
{
    // Only the last part of a stored name is used, so "../../escaped.rpt" is written as
    // escaped.rpt inside the output folder.
    AddForm(990101, "escaped", "N", QStringLiteral("x"), QStringLiteral("../../escaped.rpt"), QVariant(), QString());
    SaveReportTemplates(order, Out(QStringLiteral("report.rpt")), QString());
    EXPECT_EQ(ReadFile(Out(QStringLiteral("escaped.rpt"))), QByteArray("escaped"));
    EXPECT_FALSE(QFile::exists(m_dir.file(QStringLiteral("escaped.rpt"))));
}

TEST_F(PrintForms, ADocumentWithoutAnActivePrintFormIsRefused)
{
    // The form exists but its link is inactive, which counts the same as having no form at all.
    AddForm(990101, "inactive", "N", QStringLiteral("z"), QString(), QVariant(), QString(), "N");
    EXPECT_EQ(ErrorOf([&] { SaveReportTemplates(order, Out(QStringLiteral("report.rpt")), QString()); }),
              QStringLiteral("Отсутствует шаблон печатной формы для документа."));
}

TEST_F(PrintForms, AFormOrAStoredStyleSheetNotWrittenIsRefusedBeforeAnyFileIsWritten)
{
    AddForm(990101, "report one", "N", QStringLiteral("x"), QString(), QByteArray("body { }"), QString());
    // The second form has empty content while the first is complete, so the refusal must come from
    // looking through the forms before writing the first.
    AddForm(990102, QByteArray(), "N", QStringLiteral("y"), QStringLiteral("second.rpt"), QVariant(), QString());
    const auto save = [&] { SaveReportTemplates(order, Out(QStringLiteral("report.rpt")), Out(QStringLiteral("style.css"))); };
    EXPECT_EQ(ErrorOf<EStoredTextNotWritten>(save),
              QStringLiteral("Текст «990102» (печатная форма в rpt_templates) в этой сборке ещё не написан"));
    // Now the form itself has content and the style holds the marker between line breaks, so the
    // same call gets past the first check and names the style sheet instead.
    Exec(QStringLiteral("update rpt_templates set rpt_template = 'two'::bytea, css_template = "
                        "E'\\r\\n@NOT_WRITTEN_YET@\\r\\n'::bytea where print_form_id = 990102"));
    EXPECT_EQ(ErrorOf<EStoredTextNotWritten>(save),
              QStringLiteral("Текст «990102» (таблица стилей в rpt_templates) в этой сборке ещё не написан"));
    // Neither attempt may leave anything behind, not even the files of the complete first form.
    EXPECT_TRUE(QDir(m_out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// A stand-in answers what a program without its subsystem truthfully can (no
// edit window is open, no unloader or tool bar is there, no crypto session
// runs) and fails each action naming the part that is missing.
TEST(DocumentPorts, WithoutTheirSubsystemsThePortsAnswerQuestionsAndFailActionsNamingWhatIsMissing)
{
    // Relies on no fake being installed at this moment, so a fake must restore the default when
    // its test ends.
    EXPECT_FALSE(EditOrderRuler().AssignedEditOrder());
    EXPECT_TRUE(EditOrderRuler().SaveAndCloseEditForm(true)) << "no window: nothing to save";
    EditOrderRuler().CloseEditOrder();
    EditOrderRuler().SetEditOrderResult(mrYes);
    EXPECT_FALSE(UnloaderRegistry().FindByOrderType(139, 1));
    EXPECT_EQ(UnloaderRegistry().GetCounterName(139), QStringLiteral("ORDER_NUM"));
    EXPECT_EQ(DocViewHost().LentToolBar(QStringLiteral("tb5cbrotch")), nullptr);
    DocViewHost().CloseToolBarForm(QStringLiteral("tb5cbrotch"));
    EXPECT_FALSE(CryptoManager().Initialized());
    EXPECT_EQ(CryptoManager().CurrentSignID(), QString());
    EXPECT_EQ(CryptoManager().KeyListDelimeter(), QStringLiteral("\r\n"));

    const QString editWindow = QStringLiteral("Окно редактирования документов (TEditOrderRuler) не подключено к программе");
    // Pairs a call with the exact error it must raise; the name is printed with a failing
    // comparison to tell the rows apart.
    const struct
    {
        const char* name;
        std::function<void()> call;
        QString message;
    } actions[] = {
        {"open", [] { EditOrderRuler().ViewOrderForm(7, false); }, editWindow},
        {"check", [] { EditOrderRuler().SyntaxCheck(7, true); }, editWindow},
        {"preview", [] { OrderEditorFactory().ShowPreview(1, nullptr); },
         QStringLiteral("Реестр страниц поручений (TOrderEditorFactory) не подключен к программе")},
        {"body copy", [] { UnloaderRegistry().CopyBody(139, 7, 1, 2); },
         QStringLiteral("Реестр выгрузчиков документов (TUnloaderCollection) не подключен к программе")},
        {"schema", [] { CopyDocXSD(TDocumentDescId{dtOrder, false, 5}, QStringLiteral("a.xsd")); },
         QStringLiteral("Кэш XSD-схем документов (TXSDContainerZelt) не подключен к программе")},
        {"list position", [] { DocViewHost().ShowDocInMainView(7, 1); },
         QStringLiteral("Главное окно не подключено к программе")},
        {"signature check", [] { CryptoManager().CheckMemSign("a", "b", false); },
         QStringLiteral("Криптографическая подсистема (TCryptoManager) не подключена к программе")},
    };
    for (const auto& c : actions)
        EXPECT_EQ(ErrorOf(c.call), c.message) << c.name;
}

TEST(DocumentPorts, TheInstalledImplementationsAreUsed)
{
    FakeXSDContainer schemas;
    FakeOrderEditorFactory pages;
    FakeUnloaderRegistry unloaders;
    // The second field selects between version and descriptor, so true gives "version 42" in the
    // record. The "(overwrite)" shows that CopyDocXSD itself asks for overwriting, as the caller
    // passes no such flag.
    CopyDocXSD(TDocumentDescId{dtTranzit, true, 42}, QStringLiteral("/tmp/x.xsd"));
    EXPECT_EQ(schemas.copies, QStringList{QStringLiteral("TRANZIT version 42 -> /tmp/x.xsd (overwrite)")});
    // Compares addresses: the port must return the installed object itself.
    EXPECT_EQ(&OrderEditorFactory(), &pages);
    EXPECT_TRUE(UnloaderRegistry().CopyBody(139, 7, 1, 2));
    EXPECT_EQ(UnloaderRegistry().GetCounterName(139), QStringLiteral("ORDER_NUM"));
    EXPECT_EQ(unloaders.copies, QStringList{QStringLiteral("139 (doc 7): 1 -> 2")});
}

TEST(DocumentPorts, RemovingAFakeRestoresTheStandIn)
{
    {
        // The inner block ends the life of the fake, so the call after it goes to the
        // implementation that was there before.
        FakeXSDContainer schemas;
        EXPECT_EQ(&XSDContainer(), &schemas);
    }
    // ErrorOf gives "(no error)" when nothing is thrown, so whichever error is raised passes this
    // check.
    EXPECT_NE(ErrorOf([] { CopyDocXSD(TDocumentDescId{}, QStringLiteral("a.xsd")); }), QStringLiteral("(no error)"));
}

} // namespace
