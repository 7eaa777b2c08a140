/*
 * Rewrites the display text of a file dialog's size, kind and date columns by putting an identity
 * proxy over its file model. Only DisplayRole of columns 1 to 3 is rewritten; every other role and
 * column passes through unchanged, and so does everything when the source model is not a
 * QFileSystemModel. The proxy reads each entry's QFileInfo and modification time from that source
 * model through mapToSource.
 */
#include "app/ui/FileDialogColumns.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>

namespace {

// Below 1024 bytes the count is shown whole. Otherwise the value is divided by 1024 up to four
// times, with one decimal only below 10: 1536 bytes gives "1.5 КБ", 20480 gives "20 КБ", and
// anything past terabytes stays in ТБ.
QString SizeText(qint64 bytes) {
    static const char* const units[] = {"КБ", "МБ", "ГБ", "ТБ"};
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" Б");
    double value = double(bytes);
    int unit = -1;
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return QString::number(value, 'f', value < 10 ? 1 : 0) + QLatin1Char(' ') +
           QString::fromUtf8(units[unit]);
}

QString KindText(const QFileInfo& info) {
    if (info.isDir()) return QStringLiteral("Папка");
    const QString suffix = info.suffix();
    // A file without a suffix is plain "Файл"; "plan.xml" reads "Файл XML".
    return suffix.isEmpty() ? QStringLiteral("Файл") : QStringLiteral("Файл ") + suffix.toUpper();
}

class TUkrainianFileColumns final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        switch (index.column()) {
        case 1:
            // Folders get an empty size cell rather than a byte count.
            return info.isDir() ? QString() : SizeText(info.size());
        case 2:
            return KindText(info);
        default: {
            const QDateTime modified = files->lastModified(source);
            return modified.isValid() ? modified.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
        }
        }
    }
};

} // namespace

void UseUkrainianFileColumns(QFileDialog& dialog) {
    // Polish can reach the same dialog more than once; this check keeps proxies from stacking over
    // each other.
    if (dialog.proxyModel()) return;
    dialog.setProxyModel(new TUkrainianFileColumns(&dialog));
}
