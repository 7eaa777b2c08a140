/*
 * Holds the messages and labels of the update window as Ukrainian string constants. UpdateSession
 * builds its gauge texts and questions from them by concatenation, or by placeholder replacement
 * in the case of kDlPercent.
 */
#pragma once
// Texts of the program-update window, exactly as the user sees them.
#include <QString>

namespace UpdateTexts {
inline const QString kCaptionUpdate = QStringLiteral("Оновлення програми");
inline const QString kActUpdate = QStringLiteral("Оновити програму");
inline const QString kInstrHead = QStringLiteral("Інструкції:");
inline const QString kInstr1 = QStringLiteral("1) Натисніть ");
inline const QString kInstr2 = QStringLiteral("2) Якщо доступне оновлення, то погодьтесь завантажити його");
inline const QString kInstr3 =
    QStringLiteral("3) Після завантаження буде запущена окрема програма оновлення");
inline const QString kInstr4 = QStringLiteral("4) Закрийте цю програму (збережіть дані при необхідності)");
// What this program's installer does: it waits for the program to close, replaces its files and keeps the
// user's data; there is nothing to press in it.
inline const QString kInstr5 =
    QStringLiteral("5) Програма оновлення запуститься сама, щойно ця програма закриється: вона замінить");
inline const QString kInstr5More =
    QStringLiteral("    файли програми, а ваші дані (налаштування, бази даних, змінені шаблони) збереже");
inline const QString kBCheck = QStringLiteral("Перевірити оновлення");
inline const QString kBClose = QStringLiteral("Закрити");
inline const QString kBStop = QStringLiteral("Стоп");
// Set by Reset; it is the state before any check.
inline const QString kNotChecked = QStringLiteral("Не перевірялось...");
inline const QString kChecking = QStringLiteral("Перевірка оновлень...");
inline const QString kCheckConnectFail = QStringLiteral("Перевірка оновлень: Помилка підключення");
inline const QString kCheckListFail = QStringLiteral("Перевірка оновлень: Помилка отримання списку");
inline const QString kCheckNone = QStringLiteral("Перевірка оновлень: Оновлення відсутні");
inline const QString kCheckLatest = QStringLiteral("Перевірка оновлень: У вас остання версія");
inline const QString kCheckNewer = QStringLiteral("Перевірка оновлень: У вас новіша версія");
// Followed directly by the offered version, so its trailing blank separates the two.
inline const QString kCheckAvailable = QStringLiteral("Перевірка оновлень: Доступне оновлення ");
// The question reads kAskAvailable1, then the version in double quotes, then kAskAvailable2.
inline const QString kAskAvailable1 = QStringLiteral("Доступне оновлення ");
inline const QString kAskAvailable2 = QStringLiteral(". Почати завантаження?");
inline const QString kDlPrepare = QStringLiteral("Завантаження: Підготовка...");
// PercentText replaces "%d" with a number from 0 to 100 and then "%%" with "%", giving for example
// "Завантаження: 25%...".
inline const QString kDlPercent = QStringLiteral("Завантаження: %d%%...");
// Set by Stop; End keeps it on the gauge after the aborted request returns.
inline const QString kDlStopped = QStringLiteral("Завантаження: Зупинено");
inline const QString kDlConnectFail = QStringLiteral("Завантаження: Помилка підключення");
inline const QString kDlTransferFail = QStringLiteral("Завантаження: Помилка отримання файлу");
inline const QString kUpdCancelled = QStringLiteral("Оновлення: Скасовано");
inline const QString kUpdWaiting = QStringLiteral("Оновлення: Очікування завершення програми...");
// Asked with Yes, No and Cancel: Yes downloads anew, No verifies and runs the file already there,
// and Cancel ends the run.
inline const QString kAskExists = QStringLiteral("Файл оновлення вже існує. Завантажати знову?");
// Shown when the old installer is still there after removal; the run then ends as cancelled.
inline const QString kDeleteFailed =
    QStringLiteral("Файл видалити не вдалося. Можливо програма оновлення не закрита.");
// The product name goes between kStartInfo1 and kStartInfo2.
inline const QString kStartInfo1 =
    QStringLiteral("Зараз буде запущено програму оновлення. \rВи самостійно закриваєте ");
inline const QString kStartInfo2 = QStringLiteral(" і починаєте оновленя.");
// Trimmed before use and joined with the program folder into the installer's single argument
// "/srcdir=<folder>".
inline const QString kSrcDir = QStringLiteral(" /srcdir=");

// Texts of the checks this program adds around the download.
inline const QString kCheckNoServer =
    QStringLiteral("Перевірка оновлень: Сервер оновлень не вказано у файлі налаштувань (розділ UPDATE)");
inline const QString kDlSizeFail = QStringLiteral("Завантаження: Не вдалося отримати розмір файлу");
// Shown for a SIZE of zero or less, or one above kUpdateMaxInstallerBytes.
inline const QString kDlSizeBeyond =
    QStringLiteral("Завантаження: Сервер повідомив неприпустимий розмір файлу (більше 1 ГБ або 0)");
inline const QString kCheckTlsRefused = QStringLiteral(
    "Перевірка оновлень: Сервер не приймає TLS, а в розділі UPDATE файлу налаштувань задано Tls=required");
inline const QString kDlTlsRefused = QStringLiteral(
    "Завантаження: Сервер не приймає TLS, а в розділі UPDATE файлу налаштувань задано Tls=required");
inline const QString kCheckSettings = QStringLiteral("Перевірка оновлень: "); // + the problem of the settings
inline const QString kDlSizeMismatch =
    QStringLiteral("Завантаження: Розмір отриманого файлу не збігається з розміром на сервері");
inline const QString kDlNoSignature = QStringLiteral("Завантаження: Відсутній підпис файлу оновлення");
// Used both when the fetched signature has the wrong length and when verification fails.
inline const QString kDlBadSignature =
    QStringLiteral("Завантаження: Підпис файлу оновлення невірний, файл видалено");
inline const QString kDlFolderFail =
    QStringLiteral("Завантаження: Не вдалося створити папку для завантаження");
inline const QString kUpdStartFail = QStringLiteral("Оновлення: Не вдалося запустити програму оновлення");
// Shown instead of the download question when the context marks the program as installed.
inline const QString kInstalledByPackage =
    QStringLiteral("Програму встановлено пакетом системи, її папка доступна лише для читання.\r"
                   "Оновлення встановлюється засобами системи (менеджером пакетів), а не цим вікном.");
} // namespace UpdateTexts
