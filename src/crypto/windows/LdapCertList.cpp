/*
 * Shows the certificates of an LDAP dictionary in a grid with a filter line and a refresh button.
 * Data flows from the dictionary into the row model, through the filter proxy and on to the grid,
 * while selections travel back through the proxy to become subject keys. GetCertList drives the
 * loading and lets exceptions through; Refresh wraps it for the user's own reloads and reports
 * failures in a message.
 */
#include "crypto/windows/LdapCertList.h"

#include "core/MsgDialogs.h"
#include "crypto/FacadeSupport.h"
#include "crypto/LDAPDictionaries.h"
#include "crypto/LDAPDictionaryCertLists.h"
#include "crypto/windows/CertListModels.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The wait cursor until the scope ends, however it ends.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The grid's updates held back until the scope ends.
struct HeldUpdates {
    QWidget* widget;
    explicit HeldUpdates(QWidget* w) : widget(w) { widget->setUpdatesEnabled(false); }
    ~HeldUpdates() { widget->setUpdatesEnabled(true); }
};

} // namespace

TLdapCertList::TLdapCertList(QWidget* parent)
    : QWidget(parent),
      mmAddress(new QLineEdit(this)),
      edFilter(new QLineEdit(this)),
      grdCertList(new QTableView(this)),
      btnRefresh(new QPushButton(QStringLiteral("Обновить"), this)),
      edNotExpired(new QLineEdit(this)),
      mdCertList(new TLdapCertRows(this)),
      FFilter(new TLdapCertFilter(this))
{
    mmAddress->setObjectName(QStringLiteral("mmAddress"));
    mmAddress->setReadOnly(true);
    edFilter->setObjectName(QStringLiteral("edFilter"));
    edFilter->setPlaceholderText(QStringLiteral("Фильтр"));
    edFilter->setClearButtonEnabled(true);
    grdCertList->setObjectName(QStringLiteral("grdCertList"));
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    edNotExpired->setObjectName(QStringLiteral("edNotExpired"));
    // This hidden line holds the "only valid" switch as text: "Y" means on, anything else off. Its
    // textChanged signal passes the state to the proxy, so setting the text is all SetNotExpired
    // has to do.
    edNotExpired->hide();

    FFilter->setSourceModel(mdCertList);
    grdCertList->setModel(FFilter);
    grdCertList->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCertList->setSelectionMode(QAbstractItemView::SingleSelection);
    grdCertList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCertList->setSortingEnabled(true);
    grdCertList->sortByColumn(TLdapCertRows::colName, Qt::AscendingOrder);
    grdCertList->verticalHeader()->hide();
    grdCertList->setWordWrap(false);
    grdCertList->horizontalHeader()->setStretchLastSection(false);
    // Hidden columns stay in the model, so the proxy can still filter on validity.
    grdCertList->setColumnHidden(TLdapCertRows::colNotExpired, true);
    grdCertList->setColumnHidden(TLdapCertRows::colKeyId, true);
    // The grid stays disabled until GetCertList has filled it successfully for the first time.
    grdCertList->setEnabled(false);

    auto* reload = new QAction(grdCertList);
    reload->setShortcut(QKeySequence(Qt::Key_F5));
    // With this context F5 works only while the grid itself has the focus.
    reload->setShortcutContext(Qt::WidgetShortcut);
    grdCertList->addAction(reload);
    connect(reload, &QAction::triggered, this, &TLdapCertList::Refresh);
    connect(btnRefresh, &QPushButton::clicked, this, &TLdapCertList::Refresh);
    connect(edFilter, &QLineEdit::textChanged, FFilter, &TLdapCertFilter::SetText);
    connect(edNotExpired, &QLineEdit::textChanged, this,
            [this](const QString& text) { FFilter->SetNotExpired(text == QLatin1String("Y")); });

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Адрес:"), this));
    top->addWidget(mmAddress, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(edFilter, 1);
    bottom->addWidget(btnRefresh);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(grdCertList, 1);
    layout->addLayout(bottom);
}

TLdapCertList::~TLdapCertList() = default;

bool TLdapCertList::NotExpired() const { return edNotExpired->text() == QLatin1String("Y"); }

void TLdapCertList::SetNotExpired(bool value) { edNotExpired->setText(value ? QStringLiteral("Y") : QString()); }

bool TLdapCertList::AllowMultiSelect() const
{
    return grdCertList->selectionMode() == QAbstractItemView::ExtendedSelection;
}

void TLdapCertList::SetAllowMultiSelect(bool value)
{
    grdCertList->setSelectionMode(value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QString TLdapCertList::Keys() const
{
    QList<int> selected;
    // The grid's indexes refer to the filtered and sorted proxy, so they are mapped to source rows
    // before LdapCertKeys reads the row model. Without the mapping, a filtered list would yield
    // the wrong subjects.
    const QModelIndexList rows = grdCertList->selectionModel()->selectedRows();
    for (const QModelIndex& index : rows)
        selected << FFilter->mapToSource(index).row();
    const QModelIndex focused = grdCertList->currentIndex();
    return LdapCertKeys(*mdCertList, selected, focused.isValid() ? FFilter->mapToSource(focused).row() : -1,
                        AllowMultiSelect());
}

void TLdapCertList::GetCertList(bool ForceReload)
{
    // Old rows go first, so a missing dictionary or a failed read can't leave another dictionary's
    // certificates on display.
    mdCertList->Open();
    WaitCursor wait;
    HeldUpdates held(grdCertList);
    mmAddress->setText(FDictionary != nullptr && FDictionary->LDAPDictionary() != nullptr
                           ? FDictionary->LDAPDictionary()->Name()
                           : QString());
    if (FDictionary == nullptr)
        return;
    // If this throws, the two guards still restore the cursor and the grid's updates, and the
    // lines below are skipped. On success the sort returns to the subject column, whatever column
    // the user had chosen.
    mdCertList->Fill(*FDictionary, ForceReload);
    grdCertList->sortByColumn(TLdapCertRows::colName, Qt::AscendingOrder);
    grdCertList->setEnabled(true);
}

void TLdapCertList::SetDefaultColumnWidths()
{
    // Applied at once for a grid that already has its size; otherwise the event filter repeats it
    // later.
    ApplyDefaultColumnWidths();
    // A frame just put on a page of a window not shown yet has no size of
    // its own: the widths follow once the grid is laid out.
    FDefaultWidthsPending = !grdCertList->testAttribute(Qt::WA_WState_Visible);
    if (FDefaultWidthsPending)
        grdCertList->installEventFilter(this);
}

void TLdapCertList::ApplyDefaultColumnWidths()
{
    // A grid 640 pixels wide gives 320 to each of the two visible columns.
    const int half = grdCertList->width() / 2;
    grdCertList->setColumnWidth(TLdapCertRows::colName, half);
    grdCertList->setColumnWidth(TLdapCertRows::colSurname, half);
}

bool TLdapCertList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grdCertList && FDefaultWidthsPending &&
        (event->type() == QEvent::Show || (event->type() == QEvent::Resize && grdCertList->isVisible()))) {
        // The flag and the filter are dropped so that this happens once; later resizes leave
        // widths set by the user alone.
        FDefaultWidthsPending = false;
        grdCertList->removeEventFilter(this);
        ApplyDefaultColumnWidths();
    }
    // The event is passed on, so the grid still handles its own showing and resizing.
    return QWidget::eventFilter(watched, event);
}

void TLdapCertList::Refresh()
{
    // Refresh runs as a slot, and Qt doesn't support exceptions leaving one. By the time the
    // handler runs, the guards in GetCertList have been unwound, so the message appears with the
    // normal cursor.
    try {
        GetCertList(true);
    } catch (const std::exception& e) {
        MsgWarning(ExceptionMessage(e));
    }
}
