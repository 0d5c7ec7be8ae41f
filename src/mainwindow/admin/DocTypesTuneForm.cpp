/*
 * Shows the document kinds of one category as a checkable table and passes the checked ids to the
 * rights model on acceptance. The constructor reads the rows from the model once; from then on the
 * user's marks live only in the table, so cancelling applies nothing. The record id travels in the
 * user data of the check cell, which is how accept gets from a table row back to a kind. The
 * window position is restored at construction and stored at destruction.
 */
#include "mainwindow/admin/DocTypesTuneForm.h"

#include "core/settings/ParamStores.h"
#include "mainwindow/admin/RightsModel.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kPositionName = QStringLiteral("DocTypesTuneForm");

} // namespace

TDocTypesTuneForm::TDocTypesTuneForm(TPermissionsModel& model, int categoryId, bool readOnly, QWidget* parent)
    : QDialog(parent), m_model(model), m_categoryId(categoryId)
{
    setObjectName(kPositionName);
    setWindowTitle(QStringLiteral("Типы документов категории \"%1\"").arg(model.CategoryNode(categoryId).Caption));
    resize(560, 420);
    grdKinds = new QTableWidget(0, 3, this);
    grdKinds->setObjectName(QStringLiteral("grdKinds"));
    grdKinds->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Тип документа"), QStringLiteral("Наименование типа документа")});
    grdKinds->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdKinds->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdKinds->horizontalHeader()->setStretchLastSection(true);
    grdKinds->verticalHeader()->hide();
    const QList<TDocKindRow> rows = model.DocKindRows(categoryId);
    grdKinds->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        auto* check = new QTableWidgetItem;
        check->setData(Qt::UserRole, rows[i].recId);
        // Without ItemIsEnabled the user cannot toggle the box, so a read-only list keeps the
        // marks it was filled with.
        check->setFlags(readOnly ? Qt::ItemIsSelectable : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        check->setCheckState(rows[i].checked ? Qt::Checked : Qt::Unchecked);
        grdKinds->setItem(i, 0, check);
        // Both parts must match, ignoring case: "report" with "GENERAL" shows the fixed caption,
        // while another order type of REPORT shows its own id.
        const bool general = rows[i].docType.compare(QStringLiteral("REPORT"), Qt::CaseInsensitive) == 0
                             && rows[i].orderTypeId.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0;
        grdKinds->setItem(i, 1, new QTableWidgetItem(general ? QStringLiteral("Обобщенные отчеты") : rows[i].orderTypeId));
        grdKinds->setItem(i, 2, new QTableWidgetItem(rows[i].description));
    }
    grdKinds->resizeColumnToContents(0);
    if (readOnly) {
        QPalette palette = grdKinds->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        grdKinds->setPalette(palette);
    }

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setEnabled(!readOnly);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    // QDialog::accept is virtual, so this ends in the override below, which applies the marks
    // before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdKinds, 1);
    layout->addWidget(buttons);

    // If the stored position cannot be read, the window still opens with the size set above.
    try {
        TWindowPositionStore store(kPositionName);
        store.ReadData();
        if (store.PositionStored()) {
            const TRect r = store.WindowPosition();
            setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
        }
    } catch (const std::exception&) {
    }
}

TDocTypesTuneForm::~TDocTypesTuneForm()
{
    // An exception leaving a destructor would end the program, so a failed write is dropped.
    try {
        TWindowPositionStore store(kPositionName);
        const QRect g = geometry();
        // Right and bottom are left plus width and top plus height: 100 + 560 gives 660, and the
        // constructor gets 660 - 100 = 560 back. QRect::right() would give 659 and shrink the
        // window by a pixel at each opening.
        store.SetWindowPosition({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
        store.WriteData();
    } catch (const std::exception&) {
    }
}

void TDocTypesTuneForm::accept()
{
    QSet<int> checked;
    for (int i = 0; i < grdKinds->rowCount(); ++i)
        if (grdKinds->item(i, 0)->checkState() == Qt::Checked)
            checked << grdKinds->item(i, 0)->data(Qt::UserRole).toInt();
    m_model.ApplyDocKinds(m_categoryId, checked);
    QDialog::accept();
}
