// The DBF report importer: which archives it takes, the report document and
// its row, the order a report answers and how it moves, the second copy of a
// report, the period of a list of electronic documents, the matching report,
// the collateral forms, values with apostrophes and Cyrillic letters, the
// steps that may fail without ending the import, and bad packages.

#include "ReportImporterTestSupport.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/settings/ParamStores.h"
#include "import/ReportImporter.h"

#include <QFileInfo>

namespace {

TReportTable Messages(const QList<QPair<QString, QString>>& rows)
{
    TReportTable table{QStringLiteral("messages.dbf"),
                       {QStringLiteral("MESS_ABOUT;C;100;0"), QStringLiteral("MESSAGE;C;254;0")},
                       {}};
    for (const auto& [about, message] : rows)
        table.rows.push_back({about, message});
    return table;
}

TReportTable Period(const QString& text)
{
    return {QStringLiteral("ReportP.dbf"), {QStringLiteral("PERIODSTR;C;100;0")}, {{text}}};
}

// For tables whose presence in the archive is what counts: one column and no rows.
TReportTable Empty(const QString& name)
{
    return {name, {QStringLiteral("N;C;1;0")}, {}};
}

} // namespace

TEST_F(ReportImporterTest, TakesOnlyArchivesThatAllHoldAHeader)
{
    const QString lower = Archive({HeaderTable({})});
    TReportTable upper = HeaderTable({});
    // The header table is looked up without regard to letter case.
    upper.name = QStringLiteral("REPORTH.DBF");
    const QString upperCase = Archive({upper});
    const QString other = Archive({Empty(QStringLiteral("table1.dbf"))});
    const QString notZip = Received(QStringLiteral("plain.zip"), "not an archive");
    // A list is taken when every archive in it holds the header table. "one without" puts the good
    // archive first, so looking at the first file alone would give the wrong answer.
    struct Case {
        const char* name;
        QStringList files;
        bool mine;
    } cases[] = {
        {"header", {lower}, true},
        {"header in upper case", {upperCase}, true},
        {"both", {lower, upperCase}, true},
        {"no header", {other}, false},
        {"one without", {lower, other}, false},
        {"not an archive", {notZip}, false},
    };
    for (const Case& c : cases) {
        TFileList files;
        for (const QString& f : c.files)
            files.Add(f);
        TReportImporter importer;
        EXPECT_EQ(importer.ItsMyDocs(files), c.mine) << c.name;
    }
}

TEST_F(ReportImporterTest, AReportIsStoredWithItsRowAndLinkedToItsOrder)
{
    // The order has to be there first, as the link is looked for during the import. Its
    // registration number and depository are the values the default header answers with, which is
    // why the row below has IN-1 and KVB000000000.
    const int order = Order(QStringLiteral("IN-1"), QStringLiteral("KVB000000000"));
    const QString archive = Archive({HeaderTable({})});

    // The list is kept for its file ids: GetFileID(0) is what doc_file must point to.
    const TFileList files = ImportReports({archive});

    const int doc = ReportDoc(501);
    ASSERT_GT(doc, 0);
    EXPECT_EQ(Column(QStringLiteral("select doc_type || '|' || doc_status || '|' || keep_status || '|' || doc_read || "
                                    "'|' || doc_num || '|' || to_char(doc_date, 'YYYY-MM-DD HH24:MI:SS') from "
                                    "documents where doc_id = %1")
                         .arg(doc)),
              QStringLiteral("REPORT|RCVD|WORK|N|R-501|2026-12-10 10:20:30"));
    // The fields are joined with ||, where one null makes the whole line null, so this also checks
    // that none of them was left null.
    EXPECT_EQ(Column(QStringLiteral("select order_doc_id || '|' || out_form || '|' || maker_code || '|' || reciv_code "
                                    "|| '|' || person_code || '|' || order_reg_no_sgd || '|' || "
                                    "order_reg_date_sgd::date || '|' || order_reg_no || '|' || order_t_id || '|' || "
                                    "order_t_n || '|' || repl_to_da::date from reports where doc_id = %1")
                         .arg(doc)),
              QStringLiteral("%1|GS002|KVB000000000|OWN000000001|OWN000000001|IN-1|2026-12-08|77|13/0|Перевод ценных "
                             "бумаг|2026-12-07")
                  .arg(order));
    EXPECT_EQ(Column(QStringLiteral("select file_id from doc_file where doc_id = %1 and relation_type = 'REPORT'")
                         .arg(doc)),
              QString::number(files.GetFileID(0)));
    ASSERT_EQ(receiver.ProcessedDocs().size(), 1u);
    EXPECT_EQ(receiver.ProcessedDocs()[0].DocID, doc);
    EXPECT_TRUE(ImportLog().contains(QStringLiteral("Файл - report1.zip\nОтчет об исполнении поручения депо")))
        << ImportLog().toStdString();
    // Column puts commas between rows, so a second action row would change the text and fail the
    // test.
    EXPECT_EQ(Column(QStringLiteral("select action_name || '|' || success from imp_actions")),
              QStringLiteral("IMP_REPORT|Y"));
    // Nothing of the archive stays in the unpack folder.
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(archive));
}

TEST_F(ReportImporterTest, TheHeaderDecidesWhichOrderIsFoundAndHowItMoves)
{
    Exec(QStringLiteral("delete from terminal_reports where report_form in ('ZZ001', 'ZZ002', 'ZZ003')"));
    // A row without an order type makes its form terminal for any type. ZZ003 is tied to 14/0, so
    // it must leave the orders of this test, which have another type, as they are.
    Exec(QStringLiteral("insert into terminal_reports (order_type_id, report_form) values ('13/0', 'ZZ001'), "
                        "(null, 'ZZ002'), ('14/0', 'ZZ003')"));
    // Two rules are crossed here. A maker that is one of the own codes also finds an order
    // addressed to another of them, while DEP000000007 finds just an order with that same code.
    // Then the form decides the move: GS001 gives NEXECUTE in either letter case, a terminal form
    // gives EXECUTE with an operating day, GS002 changes nothing. An order already in NEXECUTE
    // stays there even when a terminal form arrives.
    struct Case {
        const char* name;
        const char* maker;
        const char* depository; // the order's
        const char* status;
        const char* form;
        bool found;
        const char* after;
        const char* operDay; // the order's afterwards, "" for none
    } cases[] = {
        {"own code finds another own code", "KVB000000000", "KVBCLR000000", "ACCEPT", "GS002", true, "ACCEPT", ""},
        {"own code finds the client code", "KVB000CLI000", "KVB000000000", "ACCEPT", "GS002", true, "ACCEPT", ""},
        {"another maker finds its own", "DEP000000007", "DEP000000007", "ACCEPT", "GS002", true, "ACCEPT", ""},
        {"another maker only its own", "DEP000000007", "KVB000000000", "ACCEPT", "GS002", false, "ACCEPT", ""},
        {"non-execution", "KVB000000000", "KVB000000000", "ACCEPT", "GS001", true, "NEXECUTE", ""},
        {"non-execution in other case", "KVB000000000", "KVB000000000", "ACCEPT", "gs001", true, "NEXECUTE", ""},
        {"non-execution of NEXECUTE", "KVB000000000", "KVB000000000", "NEXECUTE", "GS001", true, "NEXECUTE", ""},
        {"execution of NEXECUTE", "KVB000000000", "KVB000000000", "NEXECUTE", "ZZ001", true, "NEXECUTE", ""},
        {"terminal for the type", "KVB000000000", "KVB000000000", "ACCEPT", "ZZ001", true, "EXECUTE", "2026-12-09"},
        {"terminal for every type", "KVB000000000", "KVB000000000", "ACCEPT", "ZZ002", true, "EXECUTE", "2026-12-09"},
        {"terminal for another type", "KVB000000000", "KVB000000000", "ACCEPT", "ZZ003", true, "ACCEPT", ""},
    };
    qint64 reportId = 1000;
    for (const Case& c : cases) {
        // Each case has a number of its own, IN-1001 for the first, so that a report cannot find
        // an order left by an earlier case.
        const QString regNo = QStringLiteral("IN-%1").arg(++reportId);
        const int order = Order(regNo, QLatin1String(c.depository), QLatin1String(c.status));
        TReportHeader header;
        header.reportId = reportId;
        header.inRegNo = regNo;
        header.maker = QLatin1String(c.maker);
        header.form = QLatin1String(c.form);
        // The second search, by the order's own number and date, finds nothing here.
        header.replToNo = QStringLiteral("none");

        QList<TReportTable> tables{HeaderTable(header)};
        // The non-execution form's own process reads the cause.
        if (header.form.compare(QStringLiteral("GS001"), Qt::CaseInsensitive) == 0)
            tables << TReportTable{QStringLiteral("abort.dbf"), {QStringLiteral("ABORT_CAUS;C;254;0")},
                                   {{QStringLiteral("Нет бумаг")}}};
        ImportReports({Archive(tables)});

        const int doc = ReportDoc(reportId);
        // A report without an order has a null order_doc_id, which the empty QVariant stands for.
        EXPECT_EQ(Scalar(QStringLiteral("select order_doc_id from reports where doc_id = %1").arg(doc)),
                  c.found ? QVariant(order) : QVariant())
            << c.name;
        EXPECT_EQ(Status(order), QLatin1String(c.after)) << c.name;
        EXPECT_EQ(Column(QStringLiteral("select coalesce(operday::date::text, '') from orders where doc_id = %1")
                             .arg(order)),
                  QLatin1String(c.operDay))
            << c.name;
    }
}

TEST_F(ReportImporterTest, AnOrderIsFoundByItsOwnNumberAndDateWhenTheRegistrationNumberFindsNone)
{
    const int order = Order(QStringLiteral("IN-X"), QStringLiteral("KVB000000000"));
    TReportHeader header;
    // Matches no order, so the search by registration number comes back with nothing and the
    // second search has to find the link.
    header.inRegNo = QStringLiteral("unknown");
    // The order's own number is its doc_id written as text. The date set next goes with it as the
    // other half of the search.
    header.replToNo = QString::number(order);
    header.replToDate = QDate(2026, 12, 7);

    ImportReports({Archive({HeaderTable(header)})});

    EXPECT_EQ(Scalar(QStringLiteral("select order_doc_id from reports where doc_id = %1").arg(ReportDoc(501))),
              QVariant(order));
}

TEST_F(ReportImporterTest, ASecondCopyMakesANewDocumentAndArchivesTheFirst)
{
    // A copy is recognised by the report id together with its parties: changing the receiver or
    // the id leaves the first document in WORK. The second report is stored in all three cases, so
    // the count is 2 whether or not the first was archived.
    struct Case {
        const char* name;
        TReportHeader second;
        bool archived;
    } cases[] = {
        {"same parties", {}, true},
        {"another receiver", [] { TReportHeader h; h.receiver = QStringLiteral("OWN000000002"); return h; }(), false},
        {"another report id", [] { TReportHeader h; h.reportId = 502; return h; }(), false},
    };
    for (const Case& c : cases) {
        // Clearing reports makes the next import a first copy again. Otherwise the report 501 of
        // the case before would count as its predecessor.
        Exec(QStringLiteral("delete from reports"));
        ImportReports({Archive({HeaderTable({})})});
        const int first = ReportDoc(501);
        ImportReports({Archive({HeaderTable(c.second)})});

        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from reports")).toInt(), 2) << c.name;
        EXPECT_EQ(Column(QStringLiteral("select keep_status from documents where doc_id = %1").arg(first)),
                  c.archived ? QStringLiteral("ARCHIVE") : QStringLiteral("WORK"))
            << c.name;
        // Document ids grow, so the highest one belongs to the report imported last. It stays in
        // WORK whatever happened to the first.
        EXPECT_EQ(Column(QStringLiteral("select keep_status from documents where doc_id = %1")
                             .arg(Scalar(QStringLiteral("select max(doc_id) from reports")).toInt())),
                  QStringLiteral("WORK"))
            << c.name;
    }
}

TEST_F(ReportImporterTest, AListOfElectronicDocumentsKeepsItsPeriod)
{
    // These three tables together with ReportP.dbf make a report a list of electronic documents.
    // They need no rows here, and the end of the test leaves out ReportP.dbf alone.
    const TReportTable list[] = {Empty(QStringLiteral("table1.dbf")), Empty(QStringLiteral("table2.dbf")),
                                 Empty(QStringLiteral("table3.dbf"))};
    // The period is read by words: after three leading ones come a date and a time, then a joining
    // word and the second pair. Repeated spaces do not add a word, and point, slash, dash and
    // comma all part a date, so "1-2-2020 9.5.7" becomes 2020-02-01 09:05:07. Four words are too
    // few even for the start, as its time is missing; five give the start alone. The two ends are
    // judged separately: 31.02.2020 loses the start and keeps the end.
    struct Case {
        const char* name;
        const char* period; // nullptr: a "ReportP.dbf" that is no table
        const char* stored;
    } cases[] = {
        {"full period", "Опись за период 01.02.2020 09:00:00 по 15/03/2020 18:30:05", "2020-02-01 09:00:00|2020-03-15 18:30:05"},
        {"other separators", "Опись  за период 1-2-2020 9.5.7 по 2,2,2020 10:00:00", "2020-02-01 09:05:07|2020-02-02 10:00:00"},
        {"fewer words", "Опись за период 01.02.2020", "-|-"},
        {"an end missing", "Опись за период 01.02.2020 09:00:00", "2020-02-01 09:00:00|-"},
        {"an invalid date", "Опись за период 31.02.2020 09:00:00 по 15.03.2020 18:30:05", "-|2020-03-15 18:30:05"},
        {"an unreadable period table", nullptr, "-|-"},
    };
    qint64 reportId = 700;
    for (const Case& c : cases) {
        TReportHeader header;
        header.reportId = ++reportId;
        QList<TReportTable> tables{HeaderTable(header), list[0], list[1], list[2]};
        QList<QPair<QString, QByteArray>> extra;
        // With no text given, ReportP.dbf is there but cannot be read as a table. The archive
        // still counts as a list and gets its ed_lists row, with both ends null.
        if (c.period)
            tables << Period(QString::fromUtf8(c.period));
        else
            extra << qMakePair(QStringLiteral("ReportP.dbf"), QByteArray("no table"));
        ImportReports({Archive(tables, extra)});

        const int doc = ReportDoc(reportId);
        EXPECT_EQ(Column(QStringLiteral("select coalesce(to_char(period_start, 'YYYY-MM-DD HH24:MI:SS'), '-') || '|' "
                                        "|| coalesce(to_char(period_end, 'YYYY-MM-DD HH24:MI:SS'), '-') from ed_lists "
                                        "where doc_id = %1")
                             .arg(doc)),
                  QLatin1String(c.stored))
            << c.name;
        EXPECT_EQ(Scalar(QStringLiteral("select order_doc_id from reports where doc_id = %1").arg(doc)), QVariant())
            << c.name;
    }
    EXPECT_TRUE(ImportLog().contains(QStringLiteral("Опись электронных документов")));

    // Without its period table an archive is no list: a report like any other.
    TReportHeader header;
    header.reportId = ++reportId;
    ImportReports({Archive({HeaderTable(header), list[0], list[1], list[2]})});
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ed_lists where doc_id = %1").arg(ReportDoc(reportId))).toInt(),
              0);
}

TEST_F(ReportImporterTest, AMatchingReportAboutCurrencyControlHoldsTheOrderWhateverItsType)
{
    for (const char* type : {"13/0", "65/2"}) {
        // Both passes use the default report id, so without this the second report would meet the
        // first one as an earlier copy.
        Exec(QStringLiteral("delete from reports"));
        const int order = Order(QStringLiteral("IN-1"), QStringLiteral("KVB000000000"), QStringLiteral("ACCEPT"),
                                QLatin1String(type));
        TReportHeader header;
        header.form = QStringLiteral("GS036");
        header.ordType = QLatin1String(type);
        ImportReports({Archive({HeaderTable(header),
                                Messages({{QStringLiteral("CC"), QStringLiteral("Требуется валютный контроль")},
                                          {QStringLiteral("Статус поручения"), QStringLiteral("Ожидает")}})})});

        EXPECT_EQ(Status(order), QStringLiteral("NEEDCURRCTRL")) << type;
        // The texts of both messages are joined with a space in row order, and the note carries
        // the date and time of the report, not those of the import.
        EXPECT_EQ(Column(QStringLiteral("select info_type || '|' || info_text || '|' || to_char(info_date, "
                                        "'YYYY-MM-DD HH24:MI:SS') from docs_info where doc_id = %1")
                             .arg(order)),
                  QStringLiteral("REP|Требуется валютный контроль Ожидает|2026-12-10 10:20:30"))
            << type;
    }
}

TEST_F(ReportImporterTest, CollateralReportsAreStoredUnprocessedUnlessTheSystemIsEnabled)
{
    // Either the order type or the form is enough to mark a collateral report: the first two cases
    // keep the ordinary form GS002, the third keeps the ordinary type 13/0.
    struct Case {
        const char* name;
        const char* ordType;
        const char* form;
    } cases[] = {
        {"order type", "18/MARK", "GS002"},
        {"plain order type", "ACT", "GS002"},
        {"form", "13/0", "MS118"},
    };
    qint64 reportId = 800;
    for (const Case& c : cases) {
        for (const bool enabled : {false, true}) {
            // Set before the import, whose outcome depends on it: when off, the archive is refused
            // with a log line; when on, it is stored as a report.
            ParamStore()->SetPBNB(QStringLiteral("ENABLE_SUO"), enabled);
            TReportHeader collateral;
            // Two ids are used in each pass, 801 and 802 in the first, so that no report is a
            // second copy of an earlier one.
            collateral.reportId = ++reportId;
            collateral.ordType = QLatin1String(c.ordType);
            collateral.form = QLatin1String(c.form);
            collateral.regNo = QStringLiteral("С'1");
            TReportHeader plain;
            plain.reportId = ++reportId;
            const QString unsupported = Archive({HeaderTable(collateral)});
            // An ordinary report in the same run, placed after the refused one, shows that a
            // refusal does not stop the rest.
            const QString other = Archive({HeaderTable(plain)});

            const TFileList files = ImportReports({unsupported, other});

            const QString line = QStringLiteral("Пакет %1 не загружен в ПО ТАЛВ, так как формат данного сообщения не "
                                                "поддерживается в ПО ТАЛВ")
                                     .arg(QFileInfo(unsupported).fileName());
            EXPECT_GT(ReportDoc(plain.reportId), 0) << c.name;
            EXPECT_EQ(ReportDoc(collateral.reportId) > 0, enabled) << c.name;
            EXPECT_EQ(ImportLog().contains(line), !enabled) << c.name;
            // A refused archive is moved, not copied: it is in the bad folder and, by the next
            // check, gone from its first place.
            EXPECT_EQ(QFileInfo::exists(bad.file(QFileInfo(unsupported).fileName())), !enabled) << c.name;
            EXPECT_EQ(QFileInfo::exists(unsupported), enabled) << c.name;
            // A refused archive still leaves a trace: a document of type UNSPPRTD with the
            // report's number and date, tied to the file through doc_file. Index 0 is the
            // collateral archive, as it was passed first. With the system enabled no such row may
            // exist.
            const QString stored = Column(QStringLiteral("select d.doc_num || '|' || d.doc_status || '|' || "
                                                         "to_char(d.doc_date, 'YYYY-MM-DD HH24:MI:SS') from documents "
                                                         "d join doc_file f on f.doc_id = d.doc_id where d.doc_type = "
                                                         "'UNSPPRTD' and f.file_id = %1 and f.relation_type = 'REPORT'")
                                              .arg(files.GetFileID(0)));
            EXPECT_EQ(stored, enabled ? QString() : QStringLiteral("С'1|RCVD|2026-12-10 10:20:30")) << c.name;
        }
    }
}

TEST_F(ReportImporterTest, ValuesWithApostrophesAndCyrillicLettersAreStoredAsTheyStandAndFindTheirOrder)
{
    const QString regNo = QStringLiteral("Р'ег-1");
    // The depository repeats the maker of the header below. It is none of the own codes, so the
    // link needs the two to be equal, apostrophe included.
    const int order = Order(regNo, QStringLiteral("Деп'озитарий"));
    TReportHeader header;
    header.inRegNo = regNo;
    header.maker = QStringLiteral("Деп'озитарий");
    header.person = QStringLiteral("Уч'астник");
    header.regNo = QStringLiteral("Отчёт'1");
    // Pasted into a query, this text would end a quoted literal and go on as a statement. It has
    // to come back as a plain value, with the reports table still there to read it from.
    header.ordTypeName = QStringLiteral("Перевод'); drop table reports; --");

    ImportReports({Archive({HeaderTable(header)})});

    const int doc = ReportDoc(501);
    EXPECT_EQ(Column(QStringLiteral("select maker_code || '|' || person_code || '|' || order_reg_no_sgd || '|' || "
                                    "order_t_n || '|' || order_doc_id from reports where doc_id = %1")
                         .arg(doc)),
              QStringLiteral("Деп'озитарий|Уч'астник|Р'ег-1|Перевод'); drop table reports; --|%1").arg(order));
    EXPECT_EQ(Column(QStringLiteral("select doc_num from documents where doc_id = %1").arg(doc)),
              QStringLiteral("Отчёт'1"));
    // The second copy is recognised by the same values.
    ImportReports({Archive({HeaderTable(header)})});
    // The first document is archived, so the search for an earlier copy matched the values with
    // their apostrophes as well.
    EXPECT_EQ(Column(QStringLiteral("select keep_status from documents where doc_id = %1").arg(doc)),
              QStringLiteral("ARCHIVE"));
}

TEST_F(ReportImporterTest, AFailingCashAccountStepIsLoggedAndTheReportAndLaterStepsStay)
{
    receiver.SetAutomaticMode(true);
    TReportHeader header;
    header.form = QStringLiteral("MS009");
    header.reportId = 900;
    // A currency code too long for its column: the insert fails inside the message's transaction.
    TReportTable broken{QStringLiteral("cashacct.dbf"),
                        {QStringLiteral("OW_ACC;C;12;0"), QStringLiteral("OW_ACC_N;C;60;0"),
                         QStringLiteral("CURRENCY_C;C;3;0")},
                        {{QStringLiteral("40702810"), QStringLiteral("Счёт"), QStringLiteral("слишком длинный код")}}};
    // The DBF field is widened from 3 to 40 so that the 19 characters of the code reach the insert
    // whole; a field of 3 could not hold them.
    broken.fields[2] = QStringLiteral("CURRENCY_C;C;40;0");
    TReportHeader good;
    good.form = QStringLiteral("MS009");
    good.reportId = 901;
    const TReportTable cash{QStringLiteral("CashAcct.DBF"),
                            {QStringLiteral("OW_ACC;C;12;0"), QStringLiteral("OW_ACC_N;C;60;0"),
                             QStringLiteral("CURRENCY_C;C;3;0")},
                            {{QStringLiteral("40702'810"), QStringLiteral("Счёт 'основной'"), QStringLiteral("RUB")}}};

    // The failing report goes first, so that the good one shows whether the run can go on. In
    // PostgreSQL an error leaves a transaction unusable until it is rolled back, at least to a
    // savepoint, so the failed step has to be undone by itself for report 900 to stay.
    ImportReports({Archive({HeaderTable(header), broken}), Archive({HeaderTable(good), cash})});

    const int failed = ReportDoc(900);
    const int stored = ReportDoc(901);
    ASSERT_GT(failed, 0);
    EXPECT_TRUE(ImportLog().contains(QStringLiteral("[Ошибка]"))) << ImportLog().toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from cashacct where doc_id = %1").arg(failed)).toInt(), 0);
    EXPECT_EQ(Column(QStringLiteral("select ow_acc || '|' || ow_acc_n || '|' || currency_c from cashacct where doc_id = "
                                    "%1")
                         .arg(stored)),
              QStringLiteral("40702'810|Счёт 'основной'|RUB"));
    // Both reports get their export row, the one with the failed step included. Ids grow in the
    // order of import, so ordering by doc_id puts that one first.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(doc_id || status, ',' order by doc_id) from pg_exports where "
                                    "mes_type = 'REPORT'")),
              QStringLiteral("%1A,%2A").arg(failed).arg(stored));
}
