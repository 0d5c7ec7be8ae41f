#include "editing/ports/OwnerDirectory.h"

#include <atomic>

namespace {

class NoOwnerDirectory final : public IOwnerDirectory
{
public:
    TOwnerListTables OwnerListTables() override { return {}; }
    QString GetHolderCodeSQL() override { return QString(); }
    bool RequisitesAreUnique(int, const QString&, QWidget*, TDataSet*, QWidget*, QWidget*, QWidget*) override
    {
        // With no owner list there is nothing to compare with, so the check does not block the
        // caller.
        return true;
    }
    void RefreshOwnerItem(int) override {}
    TFrameBaseTypeF* CreateAddInfoFrame(QWidget*) override { return nullptr; }
};

NoOwnerDirectory gNoOwnerDirectory;
std::atomic<IOwnerDirectory*> gInstalled_OwnerDirectory{nullptr};

} // namespace

IOwnerDirectory& OwnerDirectory()
{
    IOwnerDirectory* installed = gInstalled_OwnerDirectory.load();
    return installed ? *installed : gNoOwnerDirectory;
}

IOwnerDirectory* SetOwnerDirectory(IOwnerDirectory* directory)
{
    return gInstalled_OwnerDirectory.exchange(directory);
}
