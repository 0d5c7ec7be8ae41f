// An owner list loaded from the back office's DBF file with the import
// wizard, in the program as InstallProgram() assembles it: the order 62 is
// loaded from its file of version 3 as the user loads orders, the DBF file is
// in the DOS code page with a header that names none, so only "DOS - cp866"
// reads its names right; the wizard binds, converts and loads it into the
// open owner list, which then saves, and the document written to its file
// validates against the orders' schema and holds the owners.
#include "LoadedOrder62.h"
#include "ProgramWalkSupport.h"
#include "TempDir.h"

#include "core/Exceptions.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "core/dbf/HalcUtil.h"
#include "core/text/CodePages.h"
#include "documents/manager/DocManager.h"
#include "core/data/DU.h"
#include "core/data/KVBADOQuery.h"
#include "ownerlists/dbfimport/O62ImportDialog.h"
#include "ownerlists/editor/O62OwnerList.h"
#include "ownerlists/dbfimport/ImportSource.h"
#include "ownerlists/model/DBOrder62.h"
#include "xml/XMLDocHelper.h"
#include "xml/XsdValidation.h"
#include "xml/docs/DocToXML.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QFile>
#include <QLabel>
#include <QStackedWidget>
#include <QTreeWidget>

namespace {

class OwnerListDbfImportJourney : public ProgramWalkWithUpdateLibrary
{
protected:
    // The owner list's file of version 3 as the depository's participant
    // sends it: the header, the account with its section, the holder and
    // the record date, no register list yet.
    QString WriteOrder62File()
    {
        return WriteOwnerListFile(m_files.file(QStringLiteral("order62.xml")), QStringLiteral("L-62"));
    }

    // The back office's file in CP866 whose header names no code page.
    QString WriteOemFile()
    {
        TDbfCreate create;
        create.CreateFields() = {QStringLiteral("OWNERID;C;12;0"), QStringLiteral("NAME;C;60;0"),
                                 QStringLiteral("TYPE;C;1;0"),     QStringLiteral("SECURITYID;C;15;0"),
                                 QStringLiteral("QUANTITY;N;12;0"), QStringLiteral("PLEDGE;C;5;0"),
                                 QStringLiteral("FIRMID;C;12;0"),  QStringLiteral("FIXDATE;D;8;0")};
        const QString path = m_files.file(QStringLiteral("owners.dbf"));
        const QDate fixed(2026, 3, 10);
        create.CreateTable(path, true,
                           {{QStringLiteral("OWN1"), QStringLiteral("Иванов Иван Иванович"), QStringLiteral("1"),
                             QStringLiteral("SEC62"), 150, QStringLiteral("да"), kDepositor, fixed},
                            {QStringLiteral("OWN2"), QStringLiteral("ООО \"Ромашка\""), QStringLiteral("2"),
                             QStringLiteral("SEC62"), 70, QString(), kDepositor, fixed}});
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(29);
        file.write(QByteArray(1, '\0'));
        return path;
    }

    void Picture(QWidget& widget, const char* name)
    {
        const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            EXPECT_TRUE(widget.grab().save(QDir(folder).filePath(QLatin1String(name))));
    }

    QString SchemaFile(int descriptor)
    {
        return WriteDescriptorSchema(descriptor, m_files.file(QStringLiteral("schema%1.xsd").arg(descriptor)));
    }

    static inline const QString kDepositor = QStringLiteral("DEP000000001");
    TempDir m_files;
};

TEST_F(OwnerListDbfImportJourney, TheWizardLoadsACp866FileIntoTheOpenListWhichSavesAndValidates)
{
    const QString order62 = WriteOrder62File();
    const QString source = WriteOemFile();
    const QString written = m_files.file(QStringLiteral("list.xml"));
    QStringList names;
    QStringList captions;
    QStringList bound;
    bool accepted = false;
    int doc = 0;
    QString loadFailure;
    Walk([&](TfrmMain& window) {
        const TLoadedOrder62 loaded = LoadOrder62(db(), order62, "L-62");
        if (!loaded.failure.isEmpty()) {
            loadFailure = loaded.failure;
            return;
        }
        doc = loaded.doc;
        ASSERT_NE(doc, 0);
        EXPECT_EQ(Scalar(QStringLiteral("select concat_ws('|', account_code, section_code, owner_name, "
                                        "to_char(record_date, 'YYYY-MM-DD')) from ol_order62 where doc_id = %1")
                             .arg(doc))
                      .toString(),
                  QStringLiteral("12345|S01|Держатель|2026-03-10"));
        TDBOrder62 order(doc);
        SetCurrentDBOrder62(&order);
        {
            TfrmO62_ImportDialog wizard(&window, order.CurrencyCode(), order.BankPropType());
            wizard.SetContragC(kDepositor);
            wizard.show();
            captions << wizard.windowTitle();
            wizard.cbCod->setCurrentIndex(icpDos);
            wizard.SetFileName(source);
            ASSERT_NE(wizard.Source(), nullptr) << MessageTexts().join(QLatin1Char('/')).toStdString();
            EXPECT_FALSE(QFile::exists(source + QStringLiteral(".tmp")));
            Picture(wizard, "dbf-import-1-file.png");
            wizard.GoNext();
            captions << wizard.windowTitle();
            for (int i = 0; i < wizard.lvBottom->topLevelItemCount(); ++i)
                bound << wizard.lvBottom->topLevelItem(i)->text(0);
            Picture(wizard, "dbf-import-2-binding.png");
            wizard.GoNext();
            captions << wizard.windowTitle();
            EXPECT_EQ(wizard.lbResult->text(), QStringLiteral("Результаты преобразования входных данных"));
            EXPECT_TRUE(wizard.EnabledOk());
            TKVBClientDataSet& staging = wizard.EthalonTable();
            for (staging.First(); !staging.Eof(); staging.Next())
                names << staging.FieldByName(QStringLiteral("Name")).AsString();
            Picture(wizard, "dbf-import-3-result.png");
            wizard.done(QDialog::Accepted);
            accepted = wizard.result() == QDialog::Accepted;
        }
        SetCurrentDBOrder62(nullptr);
        order.UpdateChange();
        DocToXMLFile(doc, written, false, QStringLiteral("XML"));
    });
    ASSERT_TRUE(loadFailure.isEmpty()) << loadFailure.toStdString();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Импорт информации о Списке владельцев - Выбор файла"),
                                     QStringLiteral("Импорт информации о Списке владельцев - Отображение полей"),
                                     QStringLiteral("Импорт информации о Списке владельцев - Просмотр результатов")}));
    EXPECT_EQ(bound, (QStringList{QStringLiteral("OWNERID"), QStringLiteral("TYPE"), QStringLiteral("NAME"),
                                  QStringLiteral("SECURITYID"), QStringLiteral("QUANTITY"), QStringLiteral("PLEDGE"),
                                  QStringLiteral("FIRMID"), QStringLiteral("FIXDATE")}));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Иванов Иван Иванович"), QStringLiteral("ООО \"Ромашка\"")}));
    EXPECT_TRUE(accepted) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(QStringLiteral("select s.sh_dtl_code || ':' || b.total_quantity from ol_shareholders s join "
                                    "ol_register_list r on r.ol_register_id = s.ol_register_id join ol_sec_balances b on "
                                    "b.ol_shareholder_id = s.ol_shareholder_id where r.doc_id = %1 order by 1")
                         .arg(doc)),
              QStringLiteral("OWN1:150,OWN2:70"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ol_blocked where blocked_quantity = '150'")).toInt(), 1);
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = AnsiToUnicode(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Иванов Иван Иванович"))) << text.toStdString();
    TXMLParseError error;
    const std::shared_ptr<const TCompiledSchema> schema = CompileSchema(SchemaFile(503), error);
    ASSERT_TRUE(schema) << error.Reason.toStdString();
    TXMLDocHelper xml;
    xml.LoadFromFile(written);
    EXPECT_EQ(schema->Validate(xml.Intf()).Reason, QString());
}

// The same file imported as the user imports it from the owner-list editor:
// "Импорт списка" with its notice, the file chosen in the open dialog, the
// wizard opened on it, where the user picks "DOS - cp866", opens the file
// again, goes through the binding to the results and presses OK; the owners
// land in the editor's tree, the editor's OK keeps them and the list saves.
TEST_F(OwnerListDbfImportJourney, TheEditorsImportOpensTheWizardOnTheChosenFile)
{
    const QString order62 = WriteOrder62File();
    const QString source = WriteOemFile();
    QStringList tree;
    QStringList names;
    bool wizardOpened = false;
    int doc = 0;
    QString loadFailure;
    Walk([&](TfrmMain&) {
        const TLoadedOrder62 loaded = LoadOrder62(db(), order62, "L-62");
        if (!loaded.failure.isEmpty()) {
            loadFailure = loaded.failure;
            return;
        }
        doc = loaded.doc;
        ASSERT_NE(doc, 0);
        TKVBADOQuery& header = *loaded.header;
        TDBOrder62 order(doc);
        order.SettblOrder62(&header);
        // A new list, as the order's page gives it from the header.
        order.SetDestination(o62dNew);
        SetCurrentDBOrder62(&order);
        {
            TfrmO62_OwnerList editor;
            editor.SetContragC(kDepositor);
            editor.show();
            QApplication::processEvents();
            dialogs.openFiles = {source};
            messages.Answer(IDOK); // the import's notice
            QTimer watch;
            watch.setInterval(20);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                auto* wizard = qobject_cast<TfrmO62_ImportDialog*>(QApplication::activeModalWidget());
                if (wizardOpened || !wizard || !wizard->isVisible())
                    return;
                wizardOpened = true;
                wizard->cbCod->setCurrentIndex(icpDos);
                wizard->btnOpen->click();
                wizard->GoNext();
                wizard->GoNext();
                TKVBClientDataSet& staging = wizard->EthalonTable();
                for (staging.First(); !staging.Eof(); staging.Next())
                    names << staging.FieldByName(QStringLiteral("Name")).AsString();
                wizard->done(QDialog::Accepted);
                if (wizard->isVisible())
                    wizard->reject();
            });
            watch.start();
            editor.tbImportList->trigger();
            watch.stop();
            QApplication::processEvents();
            const QAbstractItemModel* model = editor.tlClients->model();
            const QModelIndex list = model->index(0, 0, editor.tlClients->rootIndex());
            for (int i = 0; i < model->rowCount(list); ++i)
                tree << model->index(i, 0, list).data().toString().section(QLatin1Char('\r'), 0, 0);
            editor.done(QDialog::Accepted);
        }
        SetCurrentDBOrder62(nullptr);
        order.UpdateChange();
    });
    ASSERT_TRUE(loadFailure.isEmpty()) << loadFailure.toStdString();
    EXPECT_TRUE(wizardOpened) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Иванов Иван Иванович"), QStringLiteral("ООО \"Ромашка\"")}));
    EXPECT_EQ(tree, (QStringList{QStringLiteral("Иванов Иван Иванович"), QStringLiteral("ООО \"Ромашка\"")}))
        << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(QStringLiteral("select string_agg(s.sh_dtl_code, ',' order by s.sh_dtl_code) from "
                                    "ol_shareholders s join ol_register_list r on r.ol_register_id = s.ol_register_id "
                                    "where r.doc_id = %1")
                         .arg(doc)),
              QStringLiteral("OWN1,OWN2"));
}

} // namespace
