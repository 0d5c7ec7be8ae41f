/*
 * Carries the common work of the online windows: it builds the search panel, the button column and
 * the grid, and keeps the window position and grid layout under the object name. A derived window
 * fills Search and SearchButtons in its constructor and passes its dataset to ShowDataSet, which
 * applies the stored grid layout the first time. The dataset stays the derived window's own, so
 * that window has to call ShowDataSet with null before destroying it. Closing goes through done,
 * which saves position and layout.
 */
#include "mainwindow/online/OnlineInfoForm.h"

#include "core/data/DataSet.h"
#include "core/data/DataSetModel.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "documents/ports/FileDialogs.h"
#include "editing/controls/GridLayout.h"
#include "mainwindow/export/ExportAuxiliaryClasses.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The name becomes the object name and thereby the key of the stored position and layout, so two
// windows must not share one.
TOnlineInfoForm::TOnlineInfoForm(const QString& name, const QString& caption, QWidget* parent)
    : TfrmBaseDialog(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    resize(900, 560);
    btOk->hide();
    btHelp->hide();
    btCancel->setText(QStringLiteral("Выход"));

    auto* body = static_cast<QVBoxLayout*>(pnBody->layout());
    auto* top = new QHBoxLayout;
    m_search = new QGridLayout;
    top->addLayout(m_search, 1);
    m_searchButtons = new QWidget(pnBody);
    auto* buttons = new QVBoxLayout(m_searchButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    btnExport = new QPushButton(QStringLiteral("Выгрузить в Excel"), m_searchButtons);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    // Stays disabled until a derived window has data and enables it.
    btnExport->setEnabled(false);
    buttons->addWidget(btnExport);
    buttons->addStretch();
    top->addWidget(m_searchButtons);
    body->addLayout(top);

    m_grid = new QTableView(pnBody);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_model = new TDataSetModel(nullptr, this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    body->addWidget(m_grid, 1);

    connect(btnExport, &QPushButton::clicked, this, [this] { Guarded([this] { ExportToExcel(); }); });

    // The stored position applies first, the grid layout only then.
    try {
        TWindowPositionStore store(objectName());
        store.ReadData();
        if (store.PositionStored()) {
            const TRect r = store.WindowPosition();
            setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
        }
    } catch (const std::exception&) {
        // a damaged layout file must not keep the window from opening
    }
}

TOnlineInfoForm::~TOnlineInfoForm()
{
    // Grid and model are both children of the form and are deleted later by Qt; separated here,
    // neither depends on which goes first.
    m_grid->setModel(nullptr);
}

// Sets visibility and captions on the fields before the model takes the dataset, so the grid is
// built from them. Names are compared without regard to case.
void TOnlineInfoForm::ShowDataSet(TDataSet* dataSet, const QList<QPair<QString, QString>>& captions)
{
    if (dataSet)
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            TField& field = dataSet->Fields(i);
            field.SetVisible(false);
            for (const auto& [name, caption] : captions)
                if (field.FieldName().compare(name, Qt::CaseInsensitive) == 0) {
                    field.SetVisible(true);
                    field.SetDisplayLabel(caption);
                }
        }
    m_model->SetDataSet(dataSet);
    // Only the first real dataset sizes the columns and loads the stored layout over that; later
    // calls leave the widths the user has set.
    if (dataSet && !m_layoutLoaded) {
        m_layoutLoaded = true;
        m_grid->resizeColumnsToContents();
        LoadLayout();
    }
}

void TOnlineInfoForm::LoadLayout()
{
    try {
        LoadGridLayout(*m_grid, *m_model, GetGridSettingsFileName(), objectName() + QStringLiteral("_grid"));
    } catch (const std::exception&) {
        // the stored layout is a convenience
    }
}

void TOnlineInfoForm::SaveLayout()
{
    try {
        // If no dataset was ever shown, the grid has no columns worth keeping, and the stored
        // layout is left alone.
        if (m_layoutLoaded)
            SaveGridLayout(*m_grid, *m_model, GetGridSettingsFileName(), objectName() + QStringLiteral("_grid"));
        TWindowPositionStore store(objectName());
        store.ReadData();
        const QRect g = geometry();
        // Right and bottom are left plus width and top plus height, matching the subtraction in
        // the constructor: left 100 and width 900 store 1000 and give 900 back. QRect::right()
        // would be 999 and shrink the window by one pixel at each showing.
        store.SetWindowPosition(TRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
        store.WriteData();
    } catch (const std::exception&) {
        // the stored layout is a convenience
    }
}

// Both accept and reject of a QDialog end here, while the grid still has its dataset.
void TOnlineInfoForm::done(int r)
{
    SaveLayout();
    TfrmBaseDialog::done(r);
}

// Slots run their work through this, since exceptions must not pass through Qt's event loop. It
// stops Exception and types derived from it; others go on.
void TOnlineInfoForm::Guarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (const Exception& e) {
        LogMsgWarning(e.message());
    }
}

void TOnlineInfoForm::ExportToExcel()
{
    int filterIndex = 1;
    const QString fileName = FileDialogs().SaveFile(QString(), QStringLiteral("Файлы Excel(*.xls)|*.xls|Все файлы (*.*)|*.*"),
                                                    QStringLiteral("xls"), QString(), filterIndex);
    // An empty name means that no file was chosen, and nothing is written.
    if (fileName.isEmpty())
        return;
    WriteExport(fileName);
}

void TOnlineInfoForm::WriteExport(const QString& fileName)
{
    ExportGridToExcel(*m_grid, fileName, true, windowTitle());
}
