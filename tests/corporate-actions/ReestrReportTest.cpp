// The registrar report view: the tables looked up under their long or short
// names, the owners' quantities matched by owner and account whatever the
// order of the two tables, the view over a stored archive and what is left
// behind when it fails.
#include "core/data/DataSetModel.h"
#include "core/files/ZipUtils.h"
#include "editing/controls/FilteredGrid.h"
#include "pages/corporate-actions/reports/ReestrReport.h"
#include "pages/corporate-actions/reports/ReestrReportForm.h"
#include "pages/corporate-actions/reports/ReportViewsPort.h"

#include "../documents/fakes/FakeFileDialogs.h"
#include "ErrorOf.h"
#include "QStringPrinter.h"
#include "ReportFolderSupport.h"
#include "TaxDisclosureTestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Each entry reads name, type, width and decimals. WriteDbf creates the tables from these lists,
// and the rows below give their values in the same order.
const QStringList kIssueFields = {"ISSUER_C;C;12;0",   "ISSUER_N;C;40;0",  "COD_STOCK;C;12;0", "SECURITY_C;C;12;0",
                                  "STOCK_KIND;C;10;0", "STOCK_CATE;C;10;0", "REG_NUM;C;20;0"};
// The opened report is expected to repeat these columns and append one quantity column for each
// accrued security.
const QStringList kOwnerFields = {"OWNER_ID;N;10;0", "CLIENT_ID;C;12;0", "NAME;C;40;0", "DEPO_ACC_C;C;12;0",
                                  "ADR_REG;C;40;0",  "AOI;N;15;0",       "API;N;15;0"};
// A quantity is tied to its place by owner, account and security together; the owner alone would
// not do, since one owner may have several accounts.
const QStringList kQuantityFields = {"OWNER_ID;N;10;0", "DEPO_ACC_C;C;12;0", "COD_STOCK;C;12;0", "QUANTITY;F;20;4"};

// A report folder: two accrued securities, three owners (one of them with two
// accounts), quantities listed in an order of their own.
void WriteReport(const QString& folder, bool shortNames)
{
    // The order of these rows decides the order of the quantity columns: S-A comes first and
    // becomes fld0, S-B becomes fld1.
    WriteDbf(folder, "issues.dbf", kIssueFields,
             {{"ISS01", "АО Эмитент", "S-A", "RU000A", "АО", "обыкн.", "1-01-00001-A"},
              {"ISS01", "АО Эмитент", "S-B", "RU000B", "АП", "привил.", "2-01-00001-A"}});
    WriteDbf(folder, "owners.dbf", kOwnerFields,
             {{1, "C1", "Иванов", "ACC1", "Москва", 10, 0},
              {2, "C2", "Петров", "ACC2", "Тверь", 5, 1},
              {2, "C2", "Петров", "ACC3", "Тверь", 0, 2},
              {3, "C3", "Сидоров", "ACC4", "Казань", 1, 1}});
    // The rows follow neither the owners' order nor the securities'. Owner 2 has two rows for S-A
    // on ACC2, 1 and then 2.25, which tests what a repeated key does.
    WriteDbf(folder, shortNames ? "issquant.dbf" : "iss_quantity.dbf", kQuantityFields,
             {{2, "ACC3", "S-B", 7.5},
              {1, "ACC1", "S-A", 100},
              {2, "ACC2", "S-A", 1},
              {2, "ACC2", "S-A", 2.25},
              {1, "ACC1", "S-B", 3}});
    // One row has the mark Y and the other X, so that the view's test can tell a translated value
    // from one shown as it is.
    WriteDbf(folder, shortNames ? "base_iss.dbf" : "base_issues.dbf",
             {"BASE_ISS_C;C;12;0", "BASE_ISS_N;C;40;0", "BASE_SEC_C;C;12;0", "BASE_SEC_N;C;30;0", "BASE_REG_N;C;20;0",
              "WITHDROW_S;C;1;0"},
             {{"BISS", "ПАО База", "RU00BASE", "База АО", "1-02-00002-A", "Y"},
              {"BISS", "ПАО База", "RU00BAS2", "База АП", "2-02-00002-A", "X"}});
    WriteDbf(folder, shortNames ? "ord_info.dbf" : "order_info.dbf", {"REG_NO;C;20;0", "REG_DATE;D;8;0"},
             {{"R-77", QDate(2025, 3, 14)}});
}

TEST(ReestrReport, TheFirstExistingNameIsFoundAndNoneIsNamedWhole)
{
    const TempDir dir;
    // Written in capitals although it is asked for in small letters: the search must ignore case
    // and return the name as it is on the disk.
    dir.write("BASE_ISS.DBF", "x");
    dir.write("ord_info.dbf", "x");
    EXPECT_EQ(QFileInfo(FindFirstExistingFile(dir.path(), {"base_issues.dbf", "base_iss.dbf"})).fileName(),
              QStringLiteral("BASE_ISS.DBF"));
    // When none exists the message lists all the names tried, each after a \r, not just the last
    // one.
    EXPECT_EQ(ErrorOf([&] { FindFirstExistingFile(dir.path(), {"iss_quantity.dbf", "issquant.dbf"}); }),
              QStringLiteral("Файлы не найдены: \riss_quantity.dbf\rissquant.dbf"));
    dir.write("order_info.dbf", "x");
    // Both names now exist, and the one listed first wins.
    EXPECT_EQ(QFileInfo(FindFirstExistingFile(dir.path(), {"order_info.dbf", "ord_info.dbf"})).fileName(),
              QStringLiteral("order_info.dbf"));
    QDir(dir.path()).mkdir("Unzip");
    QDir(dir.path()).mkdir("Unzip-1");
    // Unzip and Unzip-1 are taken, so the number goes up to the first free one.
    EXPECT_EQ(QFileInfo(FreeFolderName(dir.path(), "Unzip")).fileName(), QStringLiteral("Unzip-2"));
}

TEST(ReestrReport, QuantitiesGoToTheirOwnerAndAccountWhateverTheOrder)
{
    // The same contents under both sets of names must give the same result, so the expectations
    // are written once.
    for (const bool shortNames : {false, true}) {
        SCOPED_TRACE(shortNames ? "short names" : "long names");
        const TempDir dir;
        WriteReport(dir.path(), shortNames);
        TReestrReport report(dir.path());
        report.Open();
        EXPECT_EQ(report.SecurityCodes(), (QStringList{"S-A", "S-B"}));
        EXPECT_EQ(report.SecurityCaptions(), (QStringList{"Количество RU000A", "Количество RU000B"}));
        EXPECT_EQ(report.IssuerLine(), QStringLiteral("   -   Эмитент: \"ISS01\" - АО Эмитент"));
        EXPECT_EQ(report.BaseIssuerLine(), QStringLiteral("   -   Эмитент: \"BISS\" - ПАО База"));
        EXPECT_EQ(report.RegNo(), QStringLiteral("R-77"));
        EXPECT_EQ(report.RegDate(), QStringLiteral("14.03.2025"));
        const QString owners1 = dir.file("owners1.dbf");
        // The result is read from owners1.dbf in the report's folder: the owners' columns
        // unchanged, then fld0 and fld1 with four decimals.
        EXPECT_EQ(DbfFields(owners1), (kOwnerFields + QStringList{"fld0;F;20;4", "fld1;F;20;4"}));
        // Owner 2's later row of S-A counts; owner 3 has no quantities at all.
        EXPECT_EQ(DbfRowsText(owners1), (QStringList{"1|C1|Иванов|ACC1|Москва|10|0|100.0000|3.0000",
                                                     "2|C2|Петров|ACC2|Тверь|5|1|2.2500|",
                                                     "2|C2|Петров|ACC3|Тверь|0|2||7.5000",
                                                     "3|C3|Сидоров|ACC4|Казань|1|1||"}));
    }
}

TEST(ReestrReport, AQuantityOfASecurityNotAccruedOrAMissingTableStopsTheOpening)
{
    const TempDir dir;
    WriteReport(dir.path(), true);
    // Replaces the good quantities with a single row for S-X, a code the issues table does not
    // have. The opening must stop there instead of dropping the row.
    WriteDbf(dir.path(), "issquant.dbf", kQuantityFields, {{1, "ACC1", "S-X", 1}});
    EXPECT_EQ(ErrorOf([&] { TReestrReport(dir.path()).Open(); }),
              QStringLiteral("Ценная бумага \"S-X\" таблицы количеств отсутствует среди начисленных выпусков "
                             "(issquant.dbf)"));
    QFile::remove(dir.file("issquant.dbf"));
    EXPECT_EQ(ErrorOf([&] { TReestrReport(dir.path()).Open(); }),
              QStringLiteral("Файлы не найдены: \riss_quantity.dbf\rissquant.dbf"));
    // Writes the whole folder again, which also restores the quantities, so the missing base table
    // is the one thing wrong.
    WriteReport(dir.path(), true);
    QFile::remove(dir.file("base_iss.dbf"));
    EXPECT_EQ(ErrorOf([&] { TReestrReport(dir.path()).Open(); }),
              QStringLiteral("Файлы не найдены: \rbase_issues.dbf\rbase_iss.dbf"));
}

// Puts registrar reports into the test database as stored archives, since the form and the port
// are given a document's id and not a folder.
class ReestrReportView : public TaxDisclosureTest
{
protected:
    // A registrar report whose DOC_BINARY file is the archive; its id.
    int AddReestrReport(const QByteArray& archive)
    {
        const int doc = AddReceived(QStringLiteral("RESTREP"), QStringLiteral("RR-1"));
        QSqlQuery q(db());
        q.prepare(QStringLiteral("insert into files (file_name, file_type, file_body, compressed) values "
                                 "('resrep.zip', 'ZIP', ?, 'N') returning file_id"));
        q.addBindValue(archive);
        // Besides checking the insert, next() moves to the row with the new file_id, which the
        // link to the document below reads.
        EXPECT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
        Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'DOC_BINARY')")
                 .arg(doc)
                 .arg(q.value(0).toInt()));
        return doc;
    }
    int AddReportFolder(bool shortNames)
    {
        const TempDir folder;
        WriteReport(folder.path(), shortNames);
        const TempDir zip;
        ZipFolder(folder.path(), zip.file("r.zip"));
        // The archive is read into memory here, before the two temporary folders are removed at
        // the end of the method.
        return AddReestrReport(FileBytes(zip.file("r.zip")));
    }
    QStringList TempEntries() const
    {
        // Only folders are listed, so a stray file in the same place would not show up in a
        // comparison of two such lists.
        return QDir(ParamStore()->GetPBNS(QStringLiteral("TempDir"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

TEST_F(ReestrReportView, TheStoredArchiveOpensWithItsGridsAndLeavesNothingBehind)
{
    const int doc = AddReportFolder(true);
    // Taken before the form exists; the same list is expected once the form is gone.
    const QStringList before = TempEntries();
    {
        // The form lives in an inner block, because its folder is to disappear with it and the
        // check after the block has to see that.
        TReestrReportForm form(doc);
        EXPECT_EQ(form.windowTitle(), QStringLiteral(" Отчет регистратора с информацией о начисленных ценных бумагах"));
        EXPECT_TRUE(QFileInfo(form.TmpDir()).fileName().startsWith(QStringLiteral("Unzip")));
        EXPECT_EQ(form.lbIssuer->text(), QStringLiteral("   -   Эмитент: \"ISS01\" - АО Эмитент"));
        EXPECT_EQ(form.edRegNo->text(), QStringLiteral("R-77"));
        EXPECT_EQ(form.grdSecurities->model()->rowCount(), 2);
        EXPECT_EQ(form.grdOwners->model()->rowCount(), 4);
        EXPECT_EQ(form.grdBaseIssues->model()->rowCount(), 2);
        // The owners' grid: the owners' columns, then a quantity per accrued security.
        QStringList captions;
        QHeaderView* header = form.grdOwners->horizontalHeader();
        // Goes through the columns in the order they are seen, translating each visual position to
        // its logical index, and leaves out the hidden ones.
        for (int v = 0; v < header->count(); ++v)
            if (!header->isSectionHidden(header->logicalIndex(v)))
                captions << form.grdOwners->model()->headerData(header->logicalIndex(v), Qt::Horizontal).toString();
        EXPECT_EQ(captions, (QStringList{"Код клиента", "Наименование клиента", "Счет депо", "Адрес регистрации",
                                         "Количество АО", "Количество АП", "Количество RU000A", "Количество RU000B"}));
        // The bands stand over their columns: the base holdings' over "Количество АО" and "Количество АП".
        form.show();
        // The bands are compared by position below, so the window has to be shown and laid out
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QApplication::processEvents();
        QStringList bands;
        for (QLabel* band : form.OwnerBands)
            bands << (band->isVisible() ? band->text() : QString());
        EXPECT_EQ(bands, (QStringList{"Сведения о владельцах", "Базовые бумаги", "Начисленные бумаги"}));
        const TDataSetModel& owners = *form.grdOwners->DataSetModel();
        const int aoi = owners.ColumnOfField(QStringLiteral("aoi")), api = owners.ColumnOfField(QStringLiteral("api"));
        const QRect baseBand = form.OwnerBands[1]->geometry();
        // The header counts positions from its own viewport, inside the grid's frame, so the
        // frame's width is added to compare with the band.
        EXPECT_EQ(baseBand.left(), header->sectionViewportPosition(aoi) + form.grdOwners->frameWidth());
        // QRect::right() is the last pixel within the rectangle, one less than left plus width;
        // the added 1 makes it comparable with the column's end.
        EXPECT_EQ(baseBand.right() + 1, header->sectionViewportPosition(api) + header->sectionSize(api) + form.grdOwners->frameWidth());
        form.hide();
        // The withdrawn mark reads as words; another value as it is.
        TDataSet& base = form.Report().BaseIssues();
        base.First();
        // The stored Y is shown as "Да". The next record's X has no wording and comes through
        // unchanged.
        EXPECT_EQ(base.FieldByName("withdrow_s").DisplayText(), QStringLiteral("Да"));
        base.Next();
        EXPECT_EQ(base.FieldByName("withdrow_s").DisplayText(), QStringLiteral("X"));

        FakeFileDialogs dialogs;
        const TempDir out;
        dialogs.saveName = out.file("saved.zip");
        form.SaveArchive();
        // The saved copy must equal the stored archive byte for byte, so it is compared with the
        // file in the form's folder and not with its unpacked contents.
        EXPECT_EQ(FileBytes(out.file("saved.zip")), FileBytes(QDir(form.TmpDir()).filePath("resrep.zip")));
        EXPECT_EQ(dialogs.calls, QStringList{"Save  Архив (*.zip)|*.zip|Все файлы (*.*)|*.* zip"});
    }
    EXPECT_EQ(TempEntries(), before);
}

TEST_F(ReestrReportView, AnArchiveThatCannotBeShownRaisesAndLeavesNothingBehind)
{
    // Without the quantity table.
    const TempDir folder;
    WriteReport(folder.path(), false);
    // The archive itself is sound and unpacks; the failure comes later, when the tables are looked
    // up and a folder already exists to be cleaned up.
    QFile::remove(folder.file("iss_quantity.dbf"));
    const TempDir zip;
    ZipFolder(folder.path(), zip.file("r.zip"));
    const int missing = AddReestrReport(FileBytes(zip.file("r.zip")));
    // With an entry that leads outside the folder.
    QBuffer source;
    source.setData("x");
    source.open(QIODevice::ReadOnly);
    QBuffer archive;
    archive.open(QIODevice::WriteOnly);
    // Written as a stream because the entry's name has to be given freely; zipping a folder would
    // not produce a name with "..".
    ZipStream(source, QStringLiteral("../x"), archive);
    const int outside = AddReestrReport(archive.data());

    const QStringList before = TempEntries();
    TReportViewsPort port;
    EXPECT_EQ(ErrorOf([&] { port.ShowReestrReport(missing); }),
              QStringLiteral("Файлы не найдены: \riss_quantity.dbf\rissquant.dbf"));
    // Any error will do here; the text is left open.
    EXPECT_NE(ErrorOf([&] { port.ShowReestrReport(outside); }), QStringLiteral("(no error)"));
    EXPECT_EQ(TempEntries(), before);
    // From an Unzip folder "../x" would land in the temporary directory itself. TempEntries lists
    // only folders and would miss that file, so it is looked for by name.
    EXPECT_FALSE(QFile::exists(QDir(ParamStore()->GetPBNS(QStringLiteral("TempDir"))).filePath("x")));
}

} // namespace
