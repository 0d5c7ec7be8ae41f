// The marking of resources: markups with their account lines and the
// account for withdrawal written, checked against the schema of format 2.0,
// read back into the same rows and written again the same; a markup
// without lines, the texts of "out" cut to their columns, the keys the
// database refuses, and a copy that points every copied line to the copy of
// its own markup.

#include "CrediFormTestSupport.h"

#include "core/text/MiscUtil.h"
#include "documents/manager/OrderCopies.h"
#include "documents/ports/UnloaderRegistry.h"
#include "unloaders/DocumentModelPorts.h"

namespace {

const QString kMark = QStringLiteral("TCrediMarkUnloader");

class CrediMarkUnloaderTest : public CrediFormTest
{
protected:
    void SetUp() override
    {
        CrediFormTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // a workstation whose decimal separator is the comma, as the lines' quantities are stored
        m_separator = SetDecimalSeparator(QLatin1Char(','));
        m_separatorSet = true;
    }
    void TearDown() override
    {
        if (m_separatorSet)
            SetDecimalSeparator(m_separator);
        if (m_installed)
            SetUnloaderRegistry(m_previous);
        CrediFormTest::TearDown();
    }

    // A markup of the transit version; its credi_mark_id.
    int AddMarkup(int version, const QVariant& gaCode)
    {
        const int id = ++m_nextId;
        Bound(QStringLiteral("insert into rc_credi_mark (tranzit_doc_id, credi_mark_id, ga_code) values (?, ?, ?)"),
              {version, id, gaCode});
        return id;
    }

    // A marking with two markups, the first with two account lines, and the
    // account for withdrawal; the document id, its transit version in version.
    int AddMarking(int& version)
    {
        const int doc = AddRegistrarDoc(397, 100, version);
        const int first = AddMarkup(version, QStringLiteral("GA01"));
        AddMarkup(version, QStringLiteral("GA02"));
        Bound(QStringLiteral("insert into rc_resource (id, tranzit_doc_id, credi_mark_id, account_code, section_type, "
                             "section_code, security_code, quantity, maintenance, credit) values "
                             "(?, ?, ?, 'ACC-2', null, '00000000000000017', null, '1500,5', null, 'Y'), "
                             "(?, ?, ?, 'ACC-1', '02', null, 'RU0009029540', '100,25', 'Y', 'N')"),
              {++m_nextId, version, first, ++m_nextId, version, first});
        Bound(QStringLiteral("insert into rc_credi_mark_header (tranzit_doc_id, out_acc_code, out_sec_code) values "
                             "(?, 'ACC-OUT', '00000000000000099')"),
              {version});
        return doc;
    }

    // The marking's rows without their ids: the account for withdrawal, then
    // each markup's code with its lines.
    QString Rows(int version)
    {
        return Bound(QStringLiteral(
                         "select concat_ws(' / ', (select concat_ws('|', out_acc_code, out_sec_code) from "
                         "rc_credi_mark_header where tranzit_doc_id = :v), (select string_agg(coalesce(nullif(m.ga_code, ''), "
                         "'-') || ':' || coalesce((select string_agg(concat_ws('|', r.account_code, coalesce(r.section_type, "
                         "'-'), coalesce(r.section_code, '-'), coalesce(r.security_code, '-'), coalesce(r.quantity, '-'), "
                         "coalesce(r.maintenance, '-'), coalesce(r.credit, '-')), ',' order by r.account_code) from "
                         "rc_resource r where r.credi_mark_id = m.credi_mark_id and r.tranzit_doc_id = :v), ''), ';' "
                         "order by m.credi_mark_id) from rc_credi_mark m where m.tranzit_doc_id = :v))")
                         .replace(QLatin1String(":v"), QString::number(version)))
            .toString();
    }

    QString MarkTables()
    {
        return TablesDigest({"rc_credi_mark_header", "rc_credi_mark", "rc_resource"});
    }

    static QString FoundFor(const QString& file)
    {
        std::unique_ptr<TCustomDocUnloader> unloader;
        return UnloaderCollection().FindByFile(file, unloader) ? unloader->ClassName() : QStringLiteral("-");
    }

    // A copy of the transit document as the document manager makes one,
    // through the program's registry; its new current version.
    int Copy(int source)
    {
        m_port = MakeUnloaderRegistryPort(UnloaderCollection());
        IUnloaderRegistry* previous = SetUnloaderRegistry(m_port.get());
        if (!m_installed)
            m_previous = previous;
        m_installed = true;
        const int target = AddDocument(QStringLiteral("TRANZIT"));
        CopyTranzitDoc(source, target, QStringLiteral("2212"), 397);
        return CurrentVersion(target);
    }

    QChar m_separator;
    bool m_separatorSet = false;
    std::unique_ptr<IUnloaderRegistry> m_port;
    IUnloaderRegistry* m_previous = nullptr;
    bool m_installed = false;
};

const char* const kMarkingBody =
    "<CREDI_MARK><version>2.0</version><header><doc_num>R-%1</doc_num><doc_date><date>2024-05-17</date></doc_date>"
    "</header><markups><markup><ga_code>GA01</ga_code><accounts><account><acc_code>ACC-1</acc_code><sec_type>02"
    "</sec_type><security>RU0009029540</security><qty>100.25</qty><credi_sec>Yes</credi_sec><debi_sec>No</debi_sec>"
    "</account><account><acc_code>ACC-2</acc_code><sec_code>00000000000000017</sec_code><qty>1500.5</qty><debi_sec>Yes"
    "</debi_sec></account></accounts></markup><markup><ga_code>GA02</ga_code></markup></markups><out><acc_code>ACC-OUT"
    "</acc_code><sec_code>00000000000000099</sec_code></out></CREDI_MARK>";

} // namespace

TEST_F(CrediMarkUnloaderTest, TheConverterIsTheDescriptorsAndItsFormats)
{
    std::unique_ptr<TCustomDocUnloader> byType;
    ASSERT_TRUE(UnloaderCollection().FindByOrderType(397, byType));
    EXPECT_EQ(byType->ClassName(), kMark);
    std::unique_ptr<TCustomDocUnloader> byFormat;
    ASSERT_TRUE(UnloaderCollection().FindByTypeVersion(QStringLiteral("CREDI_MARK"), QStringLiteral("2.0"), 397, byFormat));
    EXPECT_EQ(byFormat->ClassName(), kMark);
    EXPECT_EQ(byFormat->TableName(), QStringLiteral("rc_credi_mark_header"));
}

// The marking: written as its rows are (quantities with "."), valid against
// the schema, found for its converter, written the same by the program's
// writer, read into the same rows and written again the same.
TEST_F(CrediMarkUnloaderTest, AMarkingIsWrittenValidatedReadBackAndWrittenAgainTheSame)
{
    int version = 0;
    const int doc = AddMarking(version);
    const QString first = Unload(kMark, doc, QStringLiteral("mark-1.xml"));
    EXPECT_EQ(Body(first), QString::fromUtf8(kMarkingBody).arg(doc));
    EXPECT_EQ(SchemaVerdict(first, kSchema2), QStringLiteral("(valid)"));
    EXPECT_EQ(FoundFor(first), kMark);
    EXPECT_EQ(Body(Write(doc, QStringLiteral("mark-w.xml"))), Body(first));

    int loaded = 0;
    const int loadedVersion = LoadNew(kMark, first, 397, kMarkVersion, &loaded);
    EXPECT_EQ(Rows(loadedVersion), Rows(version));
    EXPECT_TRUE(Rows(version).contains(QStringLiteral("100,25"))) << Rows(version).toStdString();
    SameHeader(doc, loaded);
    EXPECT_EQ(Body(Unload(kMark, loaded, QStringLiteral("mark-2.xml"))), Body(first));
}

// A markup without lines keeps only its code, and one without a code too is
// not written; a marking without markups or header is the skeleton, and
// reading it back still makes its header row.
TEST_F(CrediMarkUnloaderTest, WhatIsEmptyIsNotWritten)
{
    struct Case
    {
        const char* what;
        std::function<void(int)> fill;
        const char* body; // after the header
    };
    const Case cases[] = {
        {"a markup without lines", [&](int v) { AddMarkup(v, QStringLiteral("GA07")); },
         "<markups><markup><ga_code>GA07</ga_code></markup></markups>"},
        {"a markup without lines or code", [&](int v) { AddMarkup(v, QVariant(QMetaType(QMetaType::QString))); }, ""},
        {"nothing at all", [](int) {}, ""},
        {"only the account for withdrawal",
         [&](int v) {
             Bound(QStringLiteral("insert into rc_credi_mark_header (tranzit_doc_id, out_acc_code) values (?, 'ACC-9')"),
                   {v});
         },
         "<out><acc_code>ACC-9</acc_code></out>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int version = 0;
        const int doc = AddRegistrarDoc(397, 100, version);
        c.fill(version);
        const QString file = Unload(kMark, doc, QStringLiteral("empty.xml"));
        EXPECT_EQ(Body(file), QStringLiteral("<CREDI_MARK><version>2.0</version><header><doc_num>R-%1</doc_num><doc_date>"
                                             "<date>2024-05-17</date></doc_date></header>%2</CREDI_MARK>")
                                  .arg(doc)
                                  .arg(QString::fromUtf8(c.body)));
        EXPECT_EQ(SchemaVerdict(file, kSchema2), QStringLiteral("(valid)"));
    }
    const QString skeleton = WriteText(QStringLiteral("s.xml"), QStringLiteral("<CREDI_MARK><version>2.0</version></CREDI_MARK>"));
    const int loaded = LoadNew(kMark, skeleton, 397, kMarkVersion);
    EXPECT_EQ(Bound(QStringLiteral("select count(*) from rc_credi_mark_header where tranzit_doc_id = ?"), {loaded}).toInt(), 1);
}

// The account and section for withdrawal are cut to their columns, never refused.
TEST_F(CrediMarkUnloaderTest, TheTextsOfOutAreCutToTheirColumns)
{
    const QString file = WriteText(QStringLiteral("out.xml"),
                                   QStringLiteral("<CREDI_MARK><version>2.0</version><out><acc_code>ACC-0123456789</acc_code>"
                                                  "<sec_code>00000000000000000099</sec_code></out></CREDI_MARK>"));
    const int version = LoadNew(kMark, file, 397, kMarkVersion);
    EXPECT_EQ(Rows(version), QStringLiteral("ACC-01234567|00000000000000000"));
}

// Two markups of one code, or two without one, break the markups' key; a
// line's text longer than its element is refused naming it; the caller's
// transaction leaves the tables as they were.
TEST_F(CrediMarkUnloaderTest, ARefusedLoadNamesItsCauseAndLeavesTheTablesAsTheyWere)
{
    int version = 0;
    const QString good = Body(Unload(kMark, AddMarking(version), QStringLiteral("good.xml")));
    struct Case
    {
        const char* from;
        const char* to;
        const char* error;
    };
    const Case cases[] = {
        {"<ga_code>GA02</ga_code>", "<ga_code>GA01</ga_code>", "uk_credi_mark"},
        {"<markup><ga_code>GA02</ga_code></markup>", "<markup/><markup/>", "uk_credi_mark"},
        {"<ga_code>GA02</ga_code>", "<ga_code>GA002</ga_code>",
         "Количество символов в поле ga_code превышает максимально допустимое значение 4"},
        {"<acc_code>ACC-1</acc_code>", "<acc_code>ACC-123456789</acc_code>",
         "Количество символов в поле acc_code превышает максимально допустимое значение 12"},
        {"<sec_code>00000000000000017</sec_code>", "<sec_code>000000000000000017</sec_code>",
         "Количество символов в поле sec_code превышает максимально допустимое значение 17"},
        {"<sec_type>02</sec_type>", "<sec_type>020</sec_type>",
         "Количество символов в поле sec_type превышает максимально допустимое значение 2"},
        {"<security>RU0009029540</security>", "<security>RU00090295401</security>",
         "Количество символов в поле security превышает максимально допустимое значение 12"},
        {"<qty>100.25</qty>", "<qty>1000000000000000000000000000000000.25</qty>",
         "Количество символов в поле quantity превышает максимально допустимое значение 34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const QString file = Replaced(QStringLiteral("refused.xml"), good, QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        QString before;
        QString after;
        const QString error = LoadError(kMark, file, 397, kMarkVersion, [&] { return MarkTables(); }, before, after);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        EXPECT_EQ(after, before);
    }
}

// A copy gives every markup and line a new id, and each copied line points
// to the copy of its own markup.
TEST_F(CrediMarkUnloaderTest, ACopyPointsEveryLineToTheCopyOfItsMarkup)
{
    int version = 0;
    const int source = AddMarking(version);
    const int copied = Copy(source);
    EXPECT_EQ(Rows(copied), Rows(version));
    EXPECT_EQ(Bound(QStringLiteral("select count(*) from rc_resource r join rc_credi_mark m on m.credi_mark_id = "
                                   "r.credi_mark_id where r.tranzit_doc_id = ? and m.tranzit_doc_id = ?"),
                    {copied, copied})
                  .toInt(),
              2);
    EXPECT_EQ(Bound(QStringLiteral("select count(*) from (select credi_mark_id as id from rc_credi_mark where "
                                   "tranzit_doc_id = :v union all select id from rc_resource where tranzit_doc_id = :v) l "
                                   "where id > 900000")
                        .replace(QLatin1String(":v"), QString::number(copied)))
                  .toInt(),
              0);
    // without a header row the copy makes none
    int bare = 0;
    const int noHeader = AddRegistrarDoc(397, 100, bare);
    AddMarkup(bare, QStringLiteral("GA05"));
    const int bareCopy = Copy(noHeader);
    EXPECT_EQ(Rows(bareCopy), QStringLiteral("GA05:"));
    EXPECT_EQ(Bound(QStringLiteral("select count(*) from rc_credi_mark_header where tranzit_doc_id = ?"), {bareCopy}).toInt(),
              0);
}

// The schema takes what the converter writes and refuses what the marking
// or the database would not take.
TEST_F(CrediMarkUnloaderTest, TheSchemaRefusesWhatTheMarkingDoesNotTake)
{
    int version = 0;
    const QString good = Body(Unload(kMark, AddMarking(version), QStringLiteral("good.xml")));
    ASSERT_EQ(SchemaVerdict(WriteText(QStringLiteral("same.xml"), good), kSchema2), QStringLiteral("(valid)"));
    struct Case
    {
        const char* what;
        const char* from;
        const char* to;
        const char* element; // named in the fault
    };
    const Case cases[] = {
        {"a repeated code", "<ga_code>GA02</ga_code>", "<ga_code>GA01</ga_code>", "GroupCodeOnce"},
        {"a code wider than its column", "<ga_code>GA02</ga_code>", "<ga_code>GA002</ga_code>", "ga_code"},
        {"a quantity with a comma", "<qty>100.25</qty>", "<qty>100,25</qty>", "qty"},
        {"a flag in lower case", "<credi_sec>Yes</credi_sec>", "<credi_sec>yes</credi_sec>", "credi_sec"},
        {"a section type wider than its column", "<sec_type>02</sec_type>", "<sec_type>020</sec_type>", "sec_type"},
        {"an account for withdrawal wider than its column", "<acc_code>ACC-OUT</acc_code>",
         "<acc_code>ACC-0123456789</acc_code>", "acc_code"},
        {"an element out of its place", "<out>", "<creditor>D</creditor><out>", "creditor"},
        {"the version of the other format", "<version>2.0</version>", "<version>1.0</version>", "version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString reason =
            SchemaVerdict(Replaced(QStringLiteral("refused.xml"), good, QString::fromUtf8(c.from), QString::fromUtf8(c.to)),
                    kSchema2);
        EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
    }
}
