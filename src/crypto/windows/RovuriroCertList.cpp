/*
 * Shows certificates to look through or choose from, and returns the choice as subjects.
 * FillCertList obtains FCerts from the wrapper, and the filters pick the indices that become rows;
 * the check boxes store their state in the settings and have the rows rebuilt from the same
 * FCerts. An optional further page holds a TLdapCertList with its own selection. The functions at
 * the end run the window in a fixed order: wrapper first, then selection mode, key filter and LDAP
 * page as needed, then FormShow, then the modal loop, after which the choice is read before the
 * window is destroyed.
 */
#include "crypto/windows/RovuriroCertList.h"

#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "coreui/ButtonGlyph.h"
#include "coreui/DialogRunner.h"
#include "crypto/FacadeSupport.h"
#include "crypto/LDAPDictionaries.h"
#include "crypto/VcertWrapper.h"
#include "crypto/windows/CertListModels.h"
#include "crypto/windows/CertificateFilters.h"
#include "crypto/windows/LdapCertList.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kShowOnlyValidCerts = QStringLiteral("ShowOnlyValidCerts");
const QString kShowOnlyTheseCerts = QStringLiteral("ShowOnlyTheseCerts");
const QString kCertificatesForShow = QStringLiteral("CertificatesForShow");
// Pages 0 and 1 are created by the constructor, so LDAP pages start at index 2. Page removal,
// SetLdapNotExpired and ActiveLdapFrame depend on this; another fixed page would have to raise the
// number.
constexpr int kFirstLdapPage = 2;
// Keeps a row's index in FCerts, which its position in the list does not give once rows are
// filtered and sorted.
constexpr int kCertIndexRole = Qt::UserRole;

// A row of the list; the list sorts without regard to case.
class TCertItem final : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override
    {
        // An item outside a tree has no sort column, so column 0 is compared. Ignoring case puts
        // "a" before "B", where a comparison by character code would put "B" (66) before "a" (97).
        const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
};

} // namespace

TfrmRovuriroCertList::TfrmRovuriroCertList(QWidget* parent)
    : QDialog(parent),
      pcVerbaKeys(new QTabWidget(this)),
      tlCertList(new QTreeWidget),
      cbxShowOnlyValidCerts(new QCheckBox(QStringLiteral("Только действующие"), this)),
      cbxShowOnlyTheseCerts(new QCheckBox(QStringLiteral("Только для данного участника"), this)),
      btnOK(new QPushButton(QStringLiteral("OK"), this)),
      btnCancel(new QPushButton(QStringLiteral("Отмена"), this)),
      btnClose(new QPushButton(QStringLiteral("Закрыть"), this))
{
    setObjectName(QStringLiteral("frmRovuriroCertList"));
    setWindowTitle(QStringLiteral("Справочники открытых ключей"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    pcVerbaKeys->setObjectName(QStringLiteral("pcVerbaKeys"));
    tlCertList->setObjectName(QStringLiteral("tlCertList"));
    cbxShowOnlyValidCerts->setObjectName(QStringLiteral("cbxShowOnlyValidCerts"));
    cbxShowOnlyTheseCerts->setObjectName(QStringLiteral("cbxShowOnlyTheseCerts"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnClose->setObjectName(QStringLiteral("btnClose"));

    tlCertList->setHeaderLabels(
        {QStringLiteral("Идентификатор владельца"), QStringLiteral("Фамилия И.О."), QStringLiteral("Алгоритм")});
    tlCertList->setRootIsDecorated(false);
    tlCertList->setSelectionBehavior(QAbstractItemView::SelectRows);
    tlCertList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tlCertList->setSortingEnabled(true);
    tlCertList->header()->resizeSection(0, 360);
    tlCertList->header()->resizeSection(1, 180);
    pcVerbaKeys->addTab(tlCertList, QStringLiteral("  Список сертификатов  "));
    pcVerbaKeys->addTab(new QWidget, QStringLiteral(" Ключи шифрования "));
    // The page is hidden, not removed, so it still occupies index 1 and counts in
    // pcVerbaKeys->count().
    pcVerbaKeys->setTabVisible(1, false);

    cbxShowOnlyValidCerts->hide();
    cbxShowOnlyTheseCerts->hide();
    // The window may become narrower only while "Только действующие" stays
    // left of OK, shown or not.
    QSizePolicy keep = cbxShowOnlyValidCerts->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    cbxShowOnlyValidCerts->setSizePolicy(keep);
    btnOK->setDefault(true);
    LoadButtonGlyph(btnOK, QStringLiteral("OKBTN"));
    LoadButtonGlyph(btnCancel, QStringLiteral("CANCELBTN"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // toggled also fires when setChecked changes the state from code, so FormShow reaches these
    // handlers too; clicked would react to the user alone.
    connect(cbxShowOnlyValidCerts, &QCheckBox::toggled, this, &TfrmRovuriroCertList::ShowOnlyValidCertsClick);
    connect(cbxShowOnlyTheseCerts, &QCheckBox::toggled, this, &TfrmRovuriroCertList::ShowOnlyTheseCertsClick);
    connect(tlCertList, &QTreeWidget::itemSelectionChanged, this, &TfrmRovuriroCertList::UpdateOkButton);
    connect(pcVerbaKeys, &QTabWidget::currentChanged, this, &TfrmRovuriroCertList::UpdateOkButton);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cbxShowOnlyValidCerts);
    bottom->addWidget(cbxShowOnlyTheseCerts);
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    bottom->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcVerbaKeys, 1);
    layout->addLayout(bottom);
    resize(720, 420);
    UpdateOkButton();
}

TfrmRovuriroCertList::~TfrmRovuriroCertList()
{
    // The certificates are given back through the wrapper, so the wrapper must outlive the window.
    // Without a wrapper there is nothing to call.
    if (FVCertWrapper != nullptr && FCerts)
        FVCertWrapper->FreeCertList(FCerts);
}

TCertificateFilterCollection& TfrmRovuriroCertList::Filters()
{
    // Created on first use because the wrapper arrives only after construction. The collection is
    // built with the wrapper set at that moment; a later SetVCertWrapper does not rebuild it.
    if (!FCertificateFilterCollection)
        FCertificateFilterCollection = std::make_unique<TCertificateFilterCollection>(FVCertWrapper);
    return *FCertificateFilterCollection;
}

void TfrmRovuriroCertList::FormShow()
{
    // The box starts unchecked, so a stored true fires ShowOnlyValidCertsClick here, which also
    // passes the state to the LDAP frames. They must therefore exist before FormShow. FCerts may
    // still be null at this point; the list then simply stays empty until the reload below.
    cbxShowOnlyValidCerts->setChecked(FacadeParams().GetPBNB(kShowOnlyValidCerts));
    if (!FacadeParams().GetPBNS(kCertificatesForShow).isEmpty()) {
        cbxShowOnlyTheseCerts->setVisible(true);
        // A non-empty CertificatesForShow turns this filter on at each FormShow, even if it was
        // switched off before. setChecked emits nothing when the box is already checked, so the
        // setting is written here directly as well.
        FacadeParams().SetPBNB(kShowOnlyTheseCerts, true);
        cbxShowOnlyTheseCerts->setChecked(true);
    }
    // Sets the column and order that FillCertList applies again when it switches sorting back on.
    tlCertList->sortByColumn(0, Qt::AscendingOrder);
    FillCertList(true);
}

void TfrmRovuriroCertList::FillCertList(bool Reload)
{
    if (Reload) {
        // The old list goes back to the wrapper before a new one is requested. On the first
        // opening FCerts is still null here. The wrapper itself must be set by now, as it is used
        // without a check.
        FVCertWrapper->FreeCertList(FCerts);
        if (FVCertWrapper->UseServer())
            FVCertWrapper->GetAllRemoteCertList(FCerts, QString());
        else
            FVCertWrapper->GetAllCertList(FCerts);
    }
    // With sorting on, rows could be moved while their cells are still being filled. Switching it
    // on again below sorts once, by the column the header currently shows.
    tlCertList->setSortingEnabled(false);
    // Clearing also drops the selection and the focused row, so changing a filter discards the
    // choice made so far; hence the UpdateOkButton call at the end.
    tlCertList->clear();
    if (FCerts) {
        // Filtering leaves FCerts as it is and yields indices into it: for 0 and 3 the list gets
        // two rows, which carry 0 and 3 as their data.
        for (int index : ShownCertIndices(*FVCertWrapper, *FCerts, FOnlyEnciphermentKeys, Filters())) {
            const TRovuriroCertificate& cert = *FCerts->CertAt(index);
            auto* item = new TCertItem(tlCertList);
            item->setText(0, cert.Subject());
            item->setText(1, CertHolderSurname(cert));
            item->setText(2, cert.Algorithm());
            item->setData(0, kCertIndexRole, index);
        }
    }
    tlCertList->setSortingEnabled(true);
    UpdateOkButton();
}

void TfrmRovuriroCertList::SetShowLdapKeys(bool Value)
{
    // Records the request, not the outcome: ShowLdapKeys stays true even when no page could be
    // added below.
    FShowLdapKeys = Value;
    // Going from the end keeps the indices still to visit valid: with four pages, 3 is removed,
    // then 2. removeTab only detaches the page, so it is deleted separately.
    for (int i = pcVerbaKeys->count() - 1; i >= kFirstLdapPage; --i) {
        QWidget* page = pcVerbaKeys->widget(i);
        pcVerbaKeys->removeTab(i);
        delete page;
    }
    if (!Value)
        return;
    TLDAPDictionaryCertList* list = FVCertWrapper->ActiveLdapCertList();
    if (list == nullptr || list->LDAPDictionary() == nullptr) {
        LogMsgWarning(QStringLiteral("Сетевой справочник по адресу «%1» не найден среди настроенных в ПО Справочник "
                                     "сертификатов")
                          .arg(FVCertWrapper->LDAPPath()));
        return;
    }
    // The directory is asked before a frame is built. Without an answer the window still opens,
    // with the local list alone and a warning in the log.
    if (!list->LDAPDictionary()->Ping()) {
        LogMsgWarning(QStringLiteral("Сетевой справочник по адресу «%1» недоступен").arg(list->LDAPDictionary()->Name()));
        return;
    }
    auto* frame = new TLdapCertList;
    frame->setObjectName(QStringLiteral("LdapCertList%1").arg(++FLdapFrames));
    frame->SetDictionary(list);
    // The mode is copied once, so the selection mode of tlCertList must be set before this method
    // is called; a later change does not reach the frame.
    frame->SetAllowMultiSelect(tlCertList->selectionMode() == QAbstractItemView::ExtendedSelection);
    pcVerbaKeys->addTab(frame, QStringLiteral("Сетевой справочник"));
    frame->SetDefaultColumnWidths();
    // A list read earlier is shown at once without forcing a new read. Otherwise the grid stays
    // unfilled until the user asks for it.
    if (list->CertListLoaded())
        frame->GetCertList(false);
    // The connection belongs to the grid's present selection model. Giving the grid another model
    // would replace that object, and OK would no longer follow the selection.
    connect(frame->grdCertList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmRovuriroCertList::UpdateOkButton);
}

void TfrmRovuriroCertList::SetLdapNotExpired(bool Value)
{
    // Reaches only frames that exist now; a page added afterwards does not receive the value from
    // here.
    for (int i = kFirstLdapPage; i < pcVerbaKeys->count(); ++i)
        if (auto* frame = dynamic_cast<TLdapCertList*>(pcVerbaKeys->widget(i)))
            frame->SetNotExpired(Value);
}

TLdapCertList* TfrmRovuriroCertList::ActiveLdapFrame() const
{
    // Null tells the callers that the local list is in front and its selection counts.
    if (pcVerbaKeys->currentIndex() < kFirstLdapPage)
        return nullptr;
    return dynamic_cast<TLdapCertList*>(pcVerbaKeys->currentWidget());
}

QStringList TfrmRovuriroCertList::SelectedSubjects() const
{
    // The selection model keeps the ranges in the order they were selected.
    QStringList subjects;
    // selectedRows gives a row only if all its columns are selected, which the SelectRows
    // behaviour ensures, and yields one index per row, not one per cell.
    const QModelIndexList rows = tlCertList->selectionModel()->selectedRows(0);
    for (const QModelIndex& row : rows)
        subjects << row.data().toString();
    return subjects;
}

QString TfrmRovuriroCertList::FocusedSubject() const
{
    // The focused row need not be selected: in the extended mode the focus can rest on a row
    // outside the selection.
    const QTreeWidgetItem* item = tlCertList->currentItem();
    return item != nullptr ? item->text(0) : QString();
}

void TfrmRovuriroCertList::ShowOnlyValidCertsClick(bool checked)
{
    // The setting is written before the refill, because FillCertList is not handed the new state.
    // It rebuilds only the local list, so the LDAP frames are told separately.
    FacadeParams().SetPBNB(kShowOnlyValidCerts, checked);
    FillCertList(false);
    SetLdapNotExpired(checked);
}

void TfrmRovuriroCertList::ShowOnlyTheseCertsClick(bool checked)
{
    FacadeParams().SetPBNB(kShowOnlyTheseCerts, checked);
    FillCertList(false);
}

void TfrmRovuriroCertList::UpdateOkButton()
{
    // On an LDAP page the choice is the frame's: its selection enables OK
    // even while the local list has none.
    bool selected = !tlCertList->selectedItems().isEmpty();
    if (TLdapCertList* frame = ActiveLdapFrame())
        selected = frame->grdCertList->selectionModel()->hasSelection();
    btnOK->setEnabled(selected);
}

namespace {

// The window as the selection operations show it: OK and "Отмена", no "Закрыть".
std::unique_ptr<TfrmRovuriroCertList> NewChoiceWindow(TVcertWrapper& Wrapper, const QString& Caption)
{
    auto window = std::make_unique<TfrmRovuriroCertList>(QApplication::activeWindow());
    window->SetVCertWrapper(&Wrapper);
    window->setWindowTitle(Caption);
    window->btnOK->setVisible(true);
    window->btnCancel->setVisible(true);
    window->btnClose->setVisible(false);
    return window;
}

} // namespace

bool SelectRecipientCerts(TVcertWrapper& Wrapper, QString& Keys)
{
    // Cleared before the window opens, so a cancelled choice leaves Keys empty and not with the
    // caller's former value.
    Keys.clear();
    std::unique_ptr<TfrmRovuriroCertList> window =
        NewChoiceWindow(Wrapper, QStringLiteral("Выберите сертификаты получателей"));
    // Must precede FormShow, which fills the list with this restriction in force.
    window->SetOnlyEnciphermentKeys(true);
    window->FormShow();
    if (ExecDialog(*window) != QDialog::Accepted)
        return false;
    // Two chosen rows with subjects A and B give "A\r\nB", with no separator after the last one.
    Keys = window->SelectedSubjects().join(QStringLiteral("\r\n"));
    return true;
}

bool SelectKVBCerts(TVcertWrapper& Wrapper, QString& Keys)
{
    return SelectCerts(Wrapper, QStringLiteral("Укажите все сертификаты ключей КВБ"), Keys, true, false);
}

void ShowCertificateDirectory(TVcertWrapper& Wrapper)
{
    auto window = std::make_unique<TfrmRovuriroCertList>(QApplication::activeWindow());
    window->SetVCertWrapper(&Wrapper);
    window->btnOK->setVisible(false);
    window->btnCancel->setVisible(false);
    window->btnClose->setVisible(true);
    // Needed before ExecDialog here as well: nothing in the class calls it when the window
    // appears, and the list would stay empty.
    window->FormShow();
    ExecDialog(*window);
}

bool SelectCerts(TVcertWrapper& Wrapper, const QString& Caption, QString& Keys, bool AllowMultiSelect,
                 bool UseLdapDicts)
{
    Keys.clear();
    std::unique_ptr<TfrmRovuriroCertList> window = NewChoiceWindow(Wrapper, Caption);
    window->tlCertList->setSelectionMode(AllowMultiSelect ? QAbstractItemView::ExtendedSelection
                                                          : QAbstractItemView::SingleSelection);
    // Comes after the selection mode, which the new frame copies, and before FormShow, which hands
    // the frame the stored "Только действующие" state.
    window->SetShowLdapKeys(UseLdapDicts);
    window->FormShow();
    if (ExecDialog(*window) != QDialog::Accepted)
        return false;
    // The page in front when OK is pressed decides the source; rows selected on the other page are
    // not added.
    if (TLdapCertList* frame = window->ActiveLdapFrame()) {
        Keys = frame->Keys();
        return true;
    }
    if (AllowMultiSelect) {
        Keys = window->SelectedSubjects().join(QStringLiteral("\r\n"));
        return true;
    }
    // An empty subject and a missing row both give an empty string, so the return value is taken
    // from the current item and not from Keys.
    Keys = window->FocusedSubject();
    return window->tlCertList->currentItem() != nullptr;
}
