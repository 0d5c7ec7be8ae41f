// A registrar report, a notice with a scanned picture and a confirmation of
// receipt come from the depository ("dep1") and are taken in by the receive
// run, through the program as InstallProgram() installs it: "Открыть" on the
// first two in the document list shows the registrar report view (its owners
// exported to a spreadsheet and read back by the workbook loader) and the
// picture viewer, a notice whose file is no picture tells so once and opens no
// viewer, and "Уведомления о доставке" of the main window lists the
// confirmation.
// Pictures of the three windows go where ZELT_TEST_PICTURES names.
#include "DepositoryPackages.h"
#include "KeyProfileSupport.h"
#include "KeyedProgramWalk.h"

#include "../corporate-actions/ReportFolderSupport.h"
#include "core/data/KvbTable.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "core/text/CodePages.h"
#include "coreui/DialogRunner.h"
#include "documents/ports/FileDialogs.h"
#include "editing/controls/FilteredGrid.h"
#include "exchange/windows/ConfirmList.h"
#include "exchange/windows/ConfirmViewForm.h"
#include "pages/corporate-actions/reports/PictureView.h"
#include "pages/corporate-actions/reports/ReestrReportForm.h"
#include "platform/spreadsheet/ExcelLoader.h"
#include "platform/spreadsheet/SheetCells.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

namespace {

// The fixture makes the key profile with this password and the dialog runner types the same one
// into password dialogs, so the two uses must stay equal.
const QString kPassword_ViewersInProgramTest = QStringLiteral("ключ-1");
// SetUp() ties this key name to person code KVB000000000 in sig_keys, the same code that
// ConfirmationPage() names as its contragent.
const QString kDepositoryKey_ViewersInProgramTest = QStringLiteral("C=RU, O=Депозитарий, CN=Депозитарий, ключ 1");

// The registrar's archive: two accrued securities, quantities listed in
// another order than the owners.
QByteArray RegistrarArchive()
{
    // The tables are built in a folder that goes away when the function returns; what leaves it is
    // the archive's bytes.
    const TempDir folder;
    // COD_STOCK joins a security to its quantities in issquant.dbf, while SECURITY_C ends up in
    // the grid's captions: S-A is shown as "Количество RU000A". The issuer's code and name come
    // back in the title line of the exported sheet.
    WriteDbf(folder.path(), "issues.dbf",
             {"ISSUER_C;C;12;0", "ISSUER_N;C;40;0", "COD_STOCK;C;12;0", "SECURITY_C;C;12;0", "REG_NUM;C;20;0"},
             {{"ISS01", "АО Эмитент", "S-A", "RU000A", "1-01-00001-A"},
              {"ISS01", "АО Эмитент", "S-B", "RU000B", "2-01-00001-A"}},
             true);
    // AOI fills the "Количество АО" column, 10 for owner 1 and 5 for owner 2.
    WriteDbf(folder.path(), "owners.dbf",
             {"OWNER_ID;N;10;0", "CLIENT_ID;C;12;0", "NAME;C;40;0", "DEPO_ACC_C;C;12;0", "AOI;N;15;0"},
             {{1, "C1", "Иванов", "ACC1", 10}, {2, "C2", "Петров", "ACC2", 5}}, true);
    // Each owner holds one of the two securities, so each grid row has one empty quantity cell.
    // The four decimals of QUANTITY are why 100 is expected as "100.0000".
    WriteDbf(folder.path(), "issquant.dbf",
             {"OWNER_ID;N;10;0", "DEPO_ACC_C;C;12;0", "COD_STOCK;C;12;0", "QUANTITY;F;20;4"},
             {{2, "ACC2", "S-B", 4}, {1, "ACC1", "S-A", 100}}, true);
    WriteDbf(folder.path(), "base_iss.dbf", {"BASE_ISS_C;C;12;0", "BASE_ISS_N;C;40;0", "BASE_SEC_C;C;12;0"},
             {{"BISS", "ПАО База", "RU00BASE"}}, true);
    WriteDbf(folder.path(), "ord_info.dbf", {"REG_NO;C;20;0", "REG_DATE;D;8;0"}, {{"R-77", QDate(2026, 12, 9)}}, true);
    // The archive goes to a second folder, so that it is not itself among the files being zipped.
    const TempDir zip;
    ZipFolder(folder.path(), zip.file("r.zip"));
    return FileBytes(zip.file("r.zip"));
}

QByteArray ScannedNotice()
{
    // Width and height differ, so a viewer that swapped them would fail the later size check of
    // 1200 by 400.
    QImage scan(1200, 400, QImage::Format_RGB32);
    scan.fill(Qt::white);
    // A dark block inside a white margin of 100 pixels on every side: rows 100 to 299, columns 100
    // to 1099.
    for (int y = 100; y < 300; ++y)
        for (int x = 100; x < 1100; ++x)
            scan.setPixel(x, y, qRgb(20, 20, 120));
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    // A buffer has no file name to take the format from, so the format is named here.
    scan.save(&bytes, "PNG");
    return bytes.data();
}

QByteArray ConfirmationPage()
{
    // The XML declares windows-1251, hence the conversion from Unicode at the end. The
    // contragent's code and name given here are what the confirmation list must show after
    // "CONFH"; %1 becomes today's date.
    return UnicodeToAnsi(QStringLiteral(
               "<html><head><meta name=\"KVB_DOCTYPE\" content=\"NOTICE_RECEPT\"></head><body><pre>\n"
               "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<!-- layout -->\n<br/>\n"
               "<NOTICE_RECEPT><TITLE><CREATE_TIME><DATETIME><DATE>%1</DATE><TIME>09:15:30</TIME>"
               "</DATETIME></CREATE_TIME><MAIL TYPE=\"EMAIL\">depo@example.ru</MAIL>"
               "<SUBJECT>Подтверждение</SUBJECT></TITLE><ENVELOPE><RECIPIENT><CONTRAGENT>"
               "<CONTRAGENT_CODE>KVB000000000</CONTRAGENT_CODE><CONTRAGENT_NAME>Депозитарий</CONTRAGENT_NAME>"
               "</CONTRAGENT></RECIPIENT></ENVELOPE><PED PED_ID=\"P-1\"><PED_NAME>pkg1.cry</PED_NAME>"
               "<CHECK_TYPE><CHECKING RESULT=\"OK\"><CAPTION>Тип</CAPTION></CHECKING></CHECK_TYPE></PED>"
               "</NOTICE_RECEPT>\n</pre></body></html>")
        .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
}

// Saves where the test says.
class SavingDialogs final : public IFileDialogs
{
public:
    QStringList OpenFiles(const QString&, const QString&, bool) override { return {}; }
    QString SaveFile(const QString&, const QString&, const QString&, const QString&, int& filterIndex) override
    {
        // The index is handed back through the reference, as a real dialog would report the chosen
        // filter.
        filterIndex = 1;
        return target;
    }
    QString SelectFolder(const QString&, const QString&) override { return {}; }
    // Must be set before an export asks for a name; until then SaveFile() returns an empty string.
    QString target;
};

QString ProgramLogTail()
{
    // Lines still held in the buffer would not be in the file read below, so they are written out
    // first.
    GetLogFile()->FlushBuffer();
    QFile file(GetLogFile()->FileName());
    // At most the last 3000 characters, enough to explain a failure without flooding its message;
    // an empty string when the file does not open.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).right(3000) : QString();
}

class ViewersInProgram : public KeyedProgramWalk
{
protected:
    void SetUp() override
    {
        KeyedProgramWalk::SetUp();
        // A skip or fatal failure in the base SetUp() returns from that function alone, so it has
        // to be checked here before the database and key profile are touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        MakeExchangeKeyProfile(kPassword_ViewersInProgramTest);
        Exec(QStringLiteral("insert into sig_keys (key_id, person_code) values ('%1', 'KVB000000000')")
                 .arg(kDepositoryKey_ViewersInProgramTest));
    }

    int DocOfKind(const QString& kind)
    {
        // The highest doc_id of the kind, or 0 when there is none, which the test's ASSERT_GT
        // checks then report.
        return Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents where doc_type = '%1'").arg(kind))
            .toInt();
    }

    // A member, so that the folder lasts as long as the fixture; the program reads the packages
    // from it during the walk.
    TempDir m_exchange;
};

TEST_F(ViewersInProgram, ReceivedReportPictureAndConfirmationOpenInTheirWindows)
{
    const TempDir work;
    // Both folders are made before the walk, whose first steps enter them as the exchange
    // directories.
    QDir().mkpath(m_exchange.file(QStringLiteral("in")));
    QDir().mkpath(m_exchange.file(QStringLiteral("out")));
    WriteDepositoryPackage(m_exchange.file(QStringLiteral("in/P0001.CRY")),
                           {{QStringLiteral("r0001.zip"), RegistrarArchive()}});
    WriteDepositoryPackage(m_exchange.file(QStringLiteral("in/P0002.CRY")),
                           {{QStringLiteral("u0001.png"), ScannedNotice()}});
    WriteDepositoryPackage(m_exchange.file(QStringLiteral("in/P0003.CRY")),
                           {{QStringLiteral("c0001.htm"), ConfirmationPage()}});
    // The .bmp name matters: the query for the good notice looks for '%.png', which keeps this
    // document apart from the one of P0002.
    WriteDepositoryPackage(m_exchange.file(QStringLiteral("in/P0004.CRY")),
                           {{QStringLiteral("u0002.bmp"), QByteArray("no picture in here")}});
    const QString pictures = qEnvironmentVariable("ZELT_TEST_PICTURES", QDir::tempPath());
    SavingDialogs dialogs;
    dialogs.target = work.file(QStringLiteral("owners.xls"));
    IFileDialogs* previousDialogs = nullptr;

    QStringList shown;
    QStringList ownersGrid; // the captions, then each row, the cells joined by "|"
    QSize picture;
    QStringList bands;
    QStringList confirmations;
    // Receives the dialogs the program runs during the walk and returns their result, so no one
    // has to close them. The lists above are filled here and compared after the walk. It has to be
    // in place before Walk() starts.
    ScopedDialogRunner runner([&](QDialog& dialog) {
        // Password dialogs are known by their edPassword field and answered without being shown or
        // recorded, so "shown" holds just the windows under test.
        if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
            password->setText(kPassword_ViewersInProgramTest);
            return int(QDialog::Accepted);
        }
        const QString name = QString::fromLatin1(dialog.metaObject()->className());
        dialog.show();
        // The picture and the isVisible() checks below need a window that is really on the screen
        // with its pending events handled.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QApplication::processEvents();
        dialog.grab().save(pictures + QStringLiteral("/viewer-") + name + QStringLiteral(".png"));
        // The report's title itself begins with a space, which is why the expected text has two
        // spaces after "TReestrReportForm".
        shown << name + QLatin1Char(' ') + dialog.windowTitle();
        if (auto* report = qobject_cast<TReestrReportForm*>(&dialog)) {
            QAbstractItemModel* model = report->grdOwners->model();
            QHeaderView* header = report->grdOwners->horizontalHeader();
            QList<int> columns;
            // Goes through the sections by visual position and stores their logical index, so the
            // cells are read in the order the user sees and hidden columns are left out.
            for (int v = 0; v < header->count(); ++v)
                if (!header->isSectionHidden(header->logicalIndex(v)))
                    columns << header->logicalIndex(v);
            QStringList line;
            for (const int column : columns)
                line << model->headerData(column, Qt::Horizontal).toString();
            ownersGrid << line.join(QLatin1Char('|'));
            for (int r = 0; r < model->rowCount(); ++r) {
                line.clear();
                // An empty cell still adds its separator: owner 1 has no RU000B quantity and gives
                // "C1|Иванов|ACC1|10|100.0000|".
                for (const int column : columns)
                    line << model->index(r, column).data().toString();
                ownersGrid << line.join(QLatin1Char('|'));
            }
            for (QLabel* band : report->OwnerBands)
                bands << (band->isVisible() ? band->text() : QString());
            previousDialogs = SetFileDialogs(&dialogs);
            report->ExportOwners();
            SetFileDialogs(previousDialogs);
        } else if (auto* viewer = qobject_cast<TShowGraphicDocForm*>(&dialog)) {
            picture = viewer->Frame()->PictureSize();
        } else if (auto* list = qobject_cast<TConfirmViewForm*>(&dialog)) {
            TKVBQuery& query = list->List().Query();
            // Reads the rows through the window's own query, which is left at its end; the dialog
            // is hidden right afterwards.
            for (query.First(); !query.Eof(); query.Next())
                confirmations << query.FieldByName(QStringLiteral("msg_type")).AsString() + QLatin1Char(' ')
                                     + query.FieldByName(QStringLiteral("contragent")).AsString();
        }
        dialog.hide();
        return int(QDialog::Accepted);
    });

    int report = 0, notice = 0, noPicture = 0;
    QStringList steps;
    Walk([&](TfrmMain& window) {
        // The exchange settings must be stored before "acReceiveDocs" is triggered, because the
        // receive run takes the packages from the import directory.
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        Trigger(window, "acReceiveDocs");
        report = DocOfKind(QStringLiteral("RESTREP"));
        // The notice is found through its attached file's name, as both notices have the type
        // UVED; 0 when no PNG notice came in.
        notice = Scalar(QStringLiteral("select coalesce(min(d.doc_id), 0) from documents d join doc_file df on "
                                       "df.doc_id = d.doc_id and df.relation_type = 'DOC_BINARY' join files f on "
                                       "f.file_id = df.file_id where d.doc_type = 'UVED' and f.file_name ilike '%.png'"))
                     .toInt();
        // The other notice is whichever UVED document is not the one just found.
        noPicture = Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents where doc_type = 'UVED' and "
                                          "doc_id <> %1")
                               .arg(notice))
                        .toInt();
        for (const int doc : {report, notice, noPicture}) {
            // A document number of 0 stops the condition before the list is searched and leaves
            // "doc=0 listed=0" in the steps. The order of this loop is also the order expected in
            // "shown".
            const bool listed = doc && ShowInList(window, doc, ListingCategory(doc));
            steps << QStringLiteral("doc=%1 listed=%2").arg(doc).arg(listed);
            if (listed)
                Trigger(window, "acOpenDoc");
        }
        Trigger(window, "acDeliveryEvents");
    });

    const QString texts = MessageTexts().join(QLatin1Char('/'));
    ASSERT_GT(report, 0) << texts.toStdString();
    ASSERT_GT(notice, 0) << texts.toStdString();
    ASSERT_GT(noPicture, 0) << texts.toStdString();
    // The notice that is no picture: its message once, after the document's
    // name, and no viewer.
    EXPECT_EQ(MessageTexts().filter(QStringLiteral("Не удалось определить формат графического файла.")),
              QStringList{QStringLiteral("Уведомление из реестра № 2:\rНе удалось определить формат графического файла.")})
        << texts.toStdString();
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("TReestrReportForm  Отчет регистратора с информацией о начисленных ценных бумагах"),
                           QStringLiteral("TShowGraphicDocForm Просмотр графического документа"),
                           QStringLiteral("TConfirmViewForm Уведомление о доставке")}))
        << texts.toStdString() << steps.join(QLatin1Char('/')).toStdString();
    // Owner 2's S-B quantity, though listed before owner 1's rows, is his.
    EXPECT_EQ(ownersGrid,
              (QStringList{"Код клиента|Наименование клиента|Счет депо|Количество АО|Количество RU000A|Количество RU000B",
                           "C1|Иванов|ACC1|10|100.0000|", "C2|Петров|ACC2|5||4.0000"}));
    EXPECT_EQ(bands, (QStringList{"Сведения о владельцах", "Базовые бумаги", "Начисленные бумаги"}));
    EXPECT_EQ(picture, QSize(1200, 400));
    EXPECT_EQ(confirmations, QStringList{QStringLiteral("CONFH KVB000000000 Депозитарий")})
        << Column(QStringLiteral("select msg_type || ' ' || recept_time::text from confirm_messages")).toStdString()
        << texts.toStdString() << ProgramLogTail().toStdString();
    // The exported owners read back by the loader that imports workbooks:
    // the same captions and rows the grid showed, the title line above them.
    ASSERT_FALSE(ownersGrid.isEmpty());
    const QStringList captions = ownersGrid.first().split(QLatin1Char('|'));
    QStringList exported{captions.join(QLatin1Char('|'))};
    try {
        TExcelLoader loader;
        loader.LoadFromFile(dialogs.target);
        // The grid's own captions tell the loader which columns to find, so a caption changed in
        // the export is noticed.
        loader.ReadColumns(captions);
        while (loader.ReadNextRow()) {
            QStringList line;
            for (const QString& caption : captions)
                line << loader.GetValue(caption);
            exported << line.join(QLatin1Char('|'));
        }
    } catch (const std::exception& e) {
        // A loader error becomes a test failure with its text, and the comparisons below still
        // run.
        ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(exported, ownersGrid);
    // The line above the table: the window's caption followed by the issuer line.
    EXPECT_EQ(ReadFirstSheet(dialogs.target).Text(1, 1),
              QStringLiteral(" Отчет регистратора с информацией о начисленных ценных бумагах"
                             "   -   Эмитент: \"ISS01\" - АО Эмитент"));
}

} // namespace
