// Loading files by hand, saving a transit document through a transformation
// and starting a transit order to the bank edition's depository, through the
// program as InstallProgram() installs it and the main window open offscreen:
// each reaches its part, and none fails naming a part that is missing.
#include "ProgramWalkSupport.h"

#include "core/data/DBLib.h"
#include "core/dbf/HalcUtil.h"
#include "core/files/ZipUtils.h"
#include "import/dialogs/NewFMQDocDialog.h"
#include "import/dialogs/TransformationDialog.h"

#include "EditWindowAnswers.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

class ManualImportInstalled : public ProgramWalk
{
protected:

    // A DBF file of one order of an operation whose template the database
    // carries, made from that template: the operation and number, every
    // other text its own short value, numbers 1, dates one day. Columns a
    // check constraint limits stay empty.
    QString OrderDbf(const QString& number)
    {
        const QStringList pick =
            Scalar(QStringLiteral("select x.order_type_id || '|' || x.template_id || '|' || coalesce(x.body_table, '') "
                                  "from (select distinct on (order_type_id) order_type_id, template_id, body_table from "
                                  "order_descriptors where isactive = 'Y' and template_id between 1 and 23 order by "
                                  "order_type_id, order_desc_id) x join dbf_templates t on t.template_id = "
                                  "x.template_id where length(t.dbf_template) > 100 order by x.body_table is not null, "
                                  "x.template_id, x.order_type_id limit 1"))
                .toString()
                .split(QLatin1Char('|'));
        if (pick.size() != 3)
            return QString();
        const QString pattern = Write(QStringLiteral("template.dbf"),
                                      Scalar(QStringLiteral("select dbf_template from dbf_templates where template_id = %1")
                                                 .arg(pick[1]))
                                          .toByteArray());
        const std::unique_ptr<TDbfTable> dbf = OpenDbfFile(pattern);
        if (!dbf)
            return QString();
        const QStringList checked =
            pick[2].isEmpty()
                ? QStringList()
                : Column(QStringLiteral("select a.attname::text from pg_constraint c join pg_attribute a on a.attrelid = "
                                        "c.conrelid and a.attnum = any(c.conkey) where c.contype = 'c' and c.conrelid = "
                                        "to_regclass('%1')")
                             .arg(pick[2].trimmed().toLower()))
                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        TDbfCreate create;
        QVector<QVariant> record;
        for (const TDbfFieldSpec& spec : dbf->FieldSpecs()) {
            create.CreateFields() << QStringLiteral("%1;%2;%3;%4")
                                         .arg(spec.name, QString(QLatin1Char(spec.type)))
                                         .arg(spec.width)
                                         .arg(spec.decimals);
            const QString name = spec.name.toLower();
            QVariant value;
            if (name == QLatin1String("order_t_id"))
                value = pick[0].trimmed();
            else if (name == QLatin1String("contr_d_id"))
                value = number;
            else if (name == QLatin1String("pawn_list"))
                value = QStringLiteral("N");
            else if (checked.contains(name) || name == QLatin1String("reg_dt"))
                value = QVariant();
            else if (spec.type == 'C')
                value = QStringLiteral("v%1").arg(record.size()).left(spec.width);
            else if (spec.type == 'F' || spec.type == 'N')
                value = 1;
            else if (spec.type == 'D')
                value = QDate(2026, 12, 10);
            else if (spec.type == 'L')
                value = true;
            record << value;
        }
        const QString path = m_folder->dir().file(QStringLiteral("orders.dbf"));
        create.CreateTable(path, false, {record});
        return path;
    }

    // Makes the document the list's current one in the category; True when it is.
    static bool Select(TfrmMain& window, int docId, int categoryId)
    {
        TfrmMainView* view = window.ActiveListView();
        if (!view)
            return false;
        view->SetPosition(docId, categoryId);
        QTest::qWait(400); // the cursor rests: the document's commands follow it
        return view->CurrentDocID() == docId;
    }
};

// Runs the answer on the modal dialog of the class as soon as it is shown; a
// few seconds at most.
template <class TDialog>
void Answer(const std::function<void(TDialog&)>& answer, int attempts = 500)
{
    QTimer::singleShot(10, [answer, attempts] {
        if (auto* dialog = dynamic_cast<TDialog*>(QApplication::activeModalWidget()))
            answer(*dialog);
        else if (attempts > 0)
            Answer<TDialog>(answer, attempts - 1);
    });
}

TEST_F(ManualImportInstalled, LoadingSavingAndTheBankEditionsOrderReachTheirParts)
{
    // The program's edit window opens the new document; OK keeps it.
    EditWindowAnswers editWindow;
    Exec(QStringLiteral("insert into tranzit_contragents (person_code, name) values ('QX0006100000', 'Центр FMQ') "
                        "on conflict (person_code) do nothing"));
    const QString order = Write(QStringLiteral("order63.xml"), Order63(QStringLiteral("M-63-1")));
    const QString notes = Write(QStringLiteral("zip/notes.txt"), "не отчет");
    const QString archive = m_folder->dir().file(QStringLiteral("reports.zip"));
    ZipFiles({notes}, archive);
    const QString orders = OrderDbf(QStringLiteral("MDBF-1"));
    ASSERT_FALSE(orders.isEmpty()) << "no written template to make the DBF file from";
    dialogs.openFiles = {order, orders, archive};
    const int before = LastDocId();

    QString fmqCaption;
    QStringList transformations;
    int fmqDoc = 0;
    bool selected = false;
    Walk([&](TfrmMain& window) {
        // Imported numbers keep the import status, whatever their form.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("IMPORT_STATE"), QStringLiteral("IMPORT"));
        Trigger(window, "acLoadFromFile");

        const int beforeFmq = LastDocId();
        Answer<TfrmNewFMQDoc>([&fmqCaption](TfrmNewFMQDoc& dialog) {
            fmqCaption = dialog.windowTitle();
            dialog.btOk->click();
            if (dialog.isVisible())
                dialog.btCancel->click();
        });
        Trigger(window, "acCreateNewFMQDoc");
        fmqDoc = LastDocId() > beforeFmq ? LastDocId() : 0;
        if (!fmqDoc)
            return;

        selected = Select(window, fmqDoc, CategoryOf(QStringLiteral("TRANZIT"), QStringLiteral("3FMQ01")));
        Answer<TfrmTransformationDialog>([&transformations](TfrmTransformationDialog& dialog) {
            for (int i = 0; i < dialog.lbTransformations->count(); ++i)
                transformations << dialog.lbTransformations->item(i)->text();
            dialog.btCancel->click();
        });
        Trigger(window, "acSaveToFile");
    });

    // The order file is loaded, the DBF file's order imported with its
    // descriptor, the archive received as a package.
    EXPECT_EQ(Column(QStringLiteral("select d.doc_type || ' ' || d.doc_num || ' ' || (o.order_desc_id is not null) "
                                    "from documents d join orders o on o.doc_id = d.doc_id where d.doc_id > %1 "
                                    "order by d.doc_id")
                         .arg(before)),
              QStringLiteral("ORDER M-63-1 true,ORDER MDBF-1 true"));
    EXPECT_EQ(Column(QStringLiteral("select d.doc_status || ' ' || f.file_name from documents d join doc_file df on "
                                    "df.doc_id = d.doc_id join files f on f.file_id = df.file_id where d.doc_id > %1 "
                                    "and d.doc_type = 'FILES'")
                         .arg(before)),
              QStringLiteral("RCVD notes.txt"));
    EXPECT_FALSE(QFile::exists(archive));

    // The bank edition's order dialog made the document the edit window opened.
    EXPECT_EQ(fmqCaption, QStringLiteral("Подготовка распоряжения в депозитарий"));
    ASSERT_GT(fmqDoc, 0) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select od.order_type_id || ' ' || t.depositary_code from tranzit_docs t join "
                                    "order_descriptors od on od.order_desc_id = t.order_desc_id where t.doc_id = %1")
                         .arg(fmqDoc))
                  .toString(),
              QStringLiteral("3FMQ01 QX0006100000"));
    EXPECT_EQ(editWindow.calls.value(0), QStringLiteral("ViewOrderForm %1").arg(fmqDoc));

    // Saving it offers the transit documents' transformations.
    EXPECT_TRUE(selected);
    ASSERT_FALSE(transformations.isEmpty());
    EXPECT_EQ(transformations.first(), QStringLiteral("Без преобразований"));
    EXPECT_EQ(transformations.size(),
              1 + Scalar(QStringLiteral("select count(*) from transforms where doc_type = 'TRANZIT'")).toInt());

    // The receive run's summary, and the check of the new, still empty order
    // when OK saved it: nothing named a missing part.
    ASSERT_EQ(MessageTexts().size(), 2) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(MessageTexts().first().startsWith(QStringLiteral("Обработка входящих документов завершена")))
        << MessageTexts().first().toStdString();
    EXPECT_EQ(MessageTexts().last(), QString::fromUtf8(kCheckFoundErrors));
    EXPECT_TRUE(editWindow.leftOpen.isEmpty());
    EXPECT_FALSE(editWindow.tabs.value(0).isEmpty());
}

} // namespace
