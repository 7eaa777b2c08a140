/*
 * Keeps the user's remembered reference data in text files beside the program and checks the files
 * the valuation reads. Each writer first reads its file through ReadForUpdate, then edits the list
 * of lines in memory, then rewrites the whole file through Rewrite. The population store and the
 * address history both work this way. The indexation helpers choose YEARS.dat or YEARS_SH.dat for
 * a plot, fall back to built-in lists and convert the old shipped agricultural values.
 * ReferenceFileFaults gathers start-up warnings from NGO.dat and both year lists.
 */
#include "valuation/ReferenceStores.h"

#include "common/Messages.h"
#include "data/PlotKeys.h"
#include "valuation/CoefficientRules.h"
#include "valuation/GeneralData.h"
#include "valuation/Indexation.h"
#include "valuation/LandCategory.h"
#include "valuation/NgoTables.h"
#include "valuation/RefFiles.h"

namespace {

// The lines of a file that is about to be rewritten; false when it exists but cannot be read.
TStatus ReadForUpdate(const QString& path, QStringList* lines) {
    // A missing file counts as empty here, so the first store creates it; only Unreadable stops
    // the write.
    const TRefLines read = ReadRefLines(path);
    if (read.Status == TReadStatus::Unreadable)
        return Failed(QStringLiteral("Файл ") + path + QStringLiteral(" неможливо прочитати"));
    *lines = read.Lines;
    return {};
}

TStatus Rewrite(const QString& path, const QStringList& lines) {
    QString error;
    // The writer's error text follows a colon; an empty one leaves the message with just the path.
    if (WriteRefLines(path, lines, &error)) return {};
    return Failed(QStringLiteral("Неможливо записати файл ") + path +
                  (error.isEmpty() ? QString() : QStringLiteral(": ") + error));
}

} // namespace

TPopulationEntry PopulationLookup(const QString& path, const QString& councilName) {
    return PopulationLookupInLines(ReadRefLines(path).Lines, councilName);
}

TPopulationEntry PopulationLookupInLines(const QStringList& lines, const QString& councilName) {
    TPopulationEntry entry;
    // The store keeps names with ’; a name typed with ' or ` finds them too.
    const QString wanted = NormaliseApostrophes(councilName);
    // Only the first line with a matching council counts. An empty or absent field keeps the
    // default "-" or " ", so a line with both fields blank leaves Found false.
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (NormaliseApostrophes(f.value(0)) != wanted) continue;
        if (!f.value(1).isEmpty()) entry.Population = f.value(1);
        if (!f.value(2).isEmpty()) entry.Centre = f.value(2);
        break;
    }
    return entry;
}

TStatus PopulationStore(const QString& path, const QString& councilName, qint64 population,
                        const QString& centreName) {
    QStringList lines;
    if (TStatus read = ReadForUpdate(path, &lines); !read) return read;
    // A value not known now (no population, an empty centre) never replaces a remembered one.
    const QString wanted = NormaliseApostrophes(councilName);
    // Zero or a negative population counts as unknown and keeps the stored one.
    const QString populationText = population > 0 ? QString::number(population) : QString();
    const QString centre = centreName.trimmed();
    bool replaced = false;
    for (QString& existing : lines) {
        const QStringList f = existing.split(QLatin1Char('\t'));
        if (NormaliseApostrophes(f.value(0)) != wanted) continue;
        const QString keptPopulation = populationText.isEmpty() ? f.value(1) : populationText;
        // Emptiness is judged on the trimmed centre, but a non-blank centre is stored as it was
        // passed, untrimmed.
        const QString keptCentre = centre.isEmpty() ? f.value(2) : centreName;
        // The council field is written as councilName was passed, not as it stood in the file.
        const QString line =
            councilName + QLatin1Char('\t') + keptPopulation + QLatin1Char('\t') + keptCentre;
        // An unchanged line leaves the file untouched.
        if (line == existing) return {};
        existing = line;
        replaced = true;
        break;
    }
    if (!replaced) {
        // Nothing to remember about a council without a population or a centre.
        if (populationText.isEmpty() && centre.isEmpty()) return {};
        lines << councilName + QLatin1Char('\t') + populationText + QLatin1Char('\t') + centreName;
    }
    return Rewrite(path, lines);
}

const QStringList& TAddressHistory::RowNames() {
    // Built once, on the first call; this order is also the order in which Store appends rows to
    // the file.
    static const QStringList names = [] {
        QStringList keys;
        for (TPlotMember m :
             {&TPlotRecord::Koatuu, &TPlotRecord::Region, &TPlotRecord::District, &TPlotRecord::Council,
              &TPlotRecord::Settlement, &TPlotRecord::Centre, &TPlotRecord::Population})
            keys << PlotKeyOf(m);
        return keys;
    }();
    return names;
}

void TAddressHistory::Add(const QString& rowName, const QString& value) {
    if (value.isEmpty() || !RowNames().contains(rowName)) return;
    QStringList& list = lists_[rowName];
    // Each list keeps first-seen order without repeats.
    if (!list.contains(value)) list << value;
}

void TAddressHistory::Load(const QString& path) {
    for (const QString& line : ReadRefLines(path).Lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        // Skips lines with no "=", with an empty key ("=x") or with an empty value ("key=").
        if (eq <= 0 || eq == line.size() - 1) continue;
        Add(line.left(eq), line.mid(eq + 1));
    }
}

TStatus TAddressHistory::Store(const QString& path, const QMap<QString, QString>& currentValues) {
    for (const QString& name : RowNames()) {
        // A row that only holds the blank of a fresh inspector has nothing to remember.
        const QString value = currentValues.value(name);
        if (!value.trimmed().isEmpty()) Add(name, value);
    }
    QStringList lines;
    if (TStatus read = ReadForUpdate(path, &lines); !read) return read;
    // Lines already in the file keep their place, and only absent "name=value" lines are appended.
    // The file therefore keeps its entries even after Clear.
    for (const QString& name : RowNames())
        for (const QString& entry : lists_.value(name)) {
            const QString line = name + QLatin1Char('=') + entry;
            if (!lines.contains(line)) lines << line;
        }
    return Rewrite(path, lines);
}

QStringList BuiltInIndexationList(const QString& fileName) {
    // Only the agricultural file name changes 2021 and 2022; every other name gets the general
    // values.
    const bool agricultural = fileName == kYearsShFile;
    QStringList list{QStringLiteral("2020=1.0"),
                     agricultural ? QStringLiteral("2021=1.0") : QStringLiteral("2021=1.1"),
                     agricultural ? QStringLiteral("2022=1.0") : QStringLiteral("2022=1.15"),
                     QStringLiteral("2023=1.051"),
                     QStringLiteral("2024=1.12"),
                     QStringLiteral("2025=1.08")};
    // The years 2026 to 2035 get nothing after "=", so the list has 6 + 10 = 16 lines.
    for (int y = 2026; y <= 2035; ++y)
        list << QString::number(y) + QLatin1Char('=');
    return list;
}

bool IsAgriculturalLandType(const QString& landType) {
    const QString type = landType.trimmed();
    if (type.isEmpty()) return false;
    const QStringList types = AgriLandTypeList();
    // The type must be in the list and must not be its final item.
    return types.contains(type) && type != types.constLast();
}

QString IndexationFileName(const QString& categoryCode, const QString& landType) {
    // Both conditions are needed. A non-agricultural category, or an agricultural category with
    // the excluded type, falls to YEARS.dat.
    return IsLandCategory(categoryCode, TLandCategory::Agricultural) && IsAgriculturalLandType(landType)
               ? kYearsShFile
               : kYearsFile;
}

bool LoadIndexationList(const QString& path, QStringList* list) {
    const TRefLines read = ReadRefLines(path);
    // Missing and Unreadable both leave *list as it is. An existing file with no non-empty lines
    // still replaces *list with an empty list and returns true.
    if (read.Status != TReadStatus::Ok) return false;
    *list = read.Lines;
    return true;
}

namespace {

// Why the file gives no list, naming it; empty when it holds lines.
QString MissingListText(const QString& fileName, const QString& path, const TRefLines& read) {
    // The status is checked first and emptiness second, so an Ok file with no non-empty lines is
    // reported as empty.
    switch (read.Status) {
    case TReadStatus::Missing:
        return QStringLiteral("файл ") + fileName + QStringLiteral(" відсутній (") + path + QLatin1Char(')');
    case TReadStatus::Unreadable:
        return QStringLiteral("файл ") + fileName + QStringLiteral(" неможливо прочитати (") + path +
               QLatin1Char(')');
    case TReadStatus::Ok:
        break;
    }
    if (read.Lines.isEmpty())
        return QStringLiteral("файл ") + fileName + QStringLiteral(" порожній (") + path + QLatin1Char(')');
    return {};
}

} // namespace

TIndexationLoad LoadIndexationFor(const TRefFiles& files, const QString& fileName) {
    TIndexationLoad load;
    const QString path = files.Path(fileName);
    const TRefLines read = ReadRefLines(path);
    load.Missing = MissingListText(fileName, path, read);
    // Source is set only when the file supplied the list. With the built-in list, Source stays
    // empty and Missing carries the reason.
    if (load.Missing.isEmpty()) {
        load.List = read.Lines;
        load.Source = fileName;
    } else {
        load.List = BuiltInIndexationList(fileName);
    }
    return load;
}

QString IndexationListLine(const QString& fileName, const QString& source, const QString& missing) {
    const QString kind = fileName == kYearsShFile ? QStringLiteral("сільськогосподарські угіддя")
                                                  : QStringLiteral("землі, крім сільськогосподарських угідь");
    // A non-empty source decides the line even when missing is set too.
    if (!source.isEmpty())
        return QStringLiteral("Кні за списком ") + source + QStringLiteral(" (") + kind + ')';
    if (!missing.isEmpty())
        return QStringLiteral("Кні за вбудованим списком для ") + fileName + QStringLiteral(" (") + kind +
               QStringLiteral("): ") + missing;
    return QStringLiteral("Кні за списком сторінки \"Кні+Оцінка\" (для ") + fileName + QStringLiteral(", ") +
           kind + ')';
}

QString UpdateShippedAgriculturalIndexation(const TRefFiles& files) {
    const QString path = files.Path(kYearsShFile);
    const TRefLines read = ReadRefLines(path);
    // With no readable file there is nothing to convert and nothing to report.
    if (read.Status != TReadStatus::Ok) return {};
    const QStringList years{QStringLiteral("2021"), QStringLiteral("2022")};
    QList<int> at{-1, -1};
    QStringList values{QString(), QString()};
    for (int i = 0; i < read.Lines.size(); ++i) {
        const QString& line = read.Lines[i];
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const int y = years.indexOf(line.left(eq).trimmed());
        // Only the first line for each year counts. The year is compared trimmed, so " 2021 =1.1"
        // still matches.
        if (y < 0 || at[y] >= 0) continue;
        at[y] = i;
        values[y] = line.mid(eq + 1).trimmed();
    }
    // The whole line must match exactly, so "2021=1.10" or a spaced line is not treated as
    // shipped. When a year is absent, at holds -1 and value(-1) is empty, so both years must be
    // present.
    const bool shippedBefore = read.Lines.value(at[0]) == QStringLiteral("2021=1.1") &&
                               read.Lines.value(at[1]) == QStringLiteral("2022=1.15");
    if (shippedBefore) {
        QStringList lines = read.Lines;
        // Only these two lines change, and the others keep their order. Empty lines of the file
        // are not written back, because ReadRefLines skipped them.
        lines[at[0]] = QStringLiteral("2021=1.0");
        lines[at[1]] = QStringLiteral("2022=1.0");
        QString error;
        if (!WriteRefLines(path, lines, &error))
            return QStringLiteral("Не вдалося оновити коефіцієнти індексації за 2021 і 2022 роки у файлі ") +
                   path + QStringLiteral(": ") + error;
        return QStringLiteral("У файлі ") + kYearsShFile +
               QStringLiteral(
                   " коефіцієнти індексації за 2021 і 2022 роки замінено з 1.1 і 1.15 на 1.0: для "
                   "сільськогосподарських угідь індекс споживчих цін цих років враховується як 100 "
                   "%. Збережені ділянки ріллі та інших с/г угідь при перерахунку зменшаться "
                   "приблизно на 21 %.");
    }
    // A value counts only when IsIndexationValue accepts it and it parses to exactly 1.0.
    const auto isOne = [](const QString& v) {
        double value = 0;
        return IsIndexationValue(v, &value) && value == 1.0;
    };
    // An absent year raises no warning on its own. Only a present year with another value does,
    // and the absent one is then shown as "немає".
    if ((at[0] >= 0 && !isOne(values[0])) || (at[1] >= 0 && !isOne(values[1])))
        return QStringLiteral("Увага: у файлі ") + path +
               QStringLiteral(" коефіцієнти індексації за 2021 і 2022 роки (") +
               (at[0] >= 0 ? values[0] : QStringLiteral("немає")) + QStringLiteral(", ") +
               (at[1] >= 0 ? values[1] : QStringLiteral("немає")) +
               QStringLiteral(") змінено вручну; для сільськогосподарських угідь вони мають бути 1.0. Файл "
                              "залишено без змін, перевірте його.");
    return {};
}

bool SaveIndexationList(const QString& path, const QStringList& list) {
    QString error;
    // The list on the page did not come from a file that exists but cannot be read: keep that file.
    if (ReadRefLines(path).Status == TReadStatus::Unreadable)
        error = QStringLiteral("файл неможливо прочитати, його вміст збережено без змін");
    // The unreadable case sets error first, so the short-circuit skips WriteRefLines and the file
    // is kept. A missing file is simply created.
    if (!error.isEmpty() || !WriteRefLines(path, list, &error)) {
        ShowError(CommandFailureText(QStringLiteral("Список не збережено: неможливо записати файл ") + path,
                                     error.isEmpty() ? QStringLiteral("запис не вдався") : error));
        return false;
    }
    ShowInfo(QStringLiteral("Список збережено."));
    return true;
}

QStringList ReferenceFileFaults(const TRefFiles& files, int currentYear) {
    QStringList faults;
    const QString ngoPath = files.Path(kNgoFile);
    const TRefLines ngo = ReadRefLines(ngoPath);
    // A missing or empty NGO.dat reports only that; the table itself is checked only when the file
    // has lines.
    if (const QString missing = MissingListText(kNgoFile, ngoPath, ngo); !missing.isEmpty())
        faults << QStringLiteral("Довідник оцінки недоступний, оцінку не буде зроблено: ") + missing;
    else if (const QString fault = NgoTablesFault(ngo.Lines, kNgoFile, ngo.Numbers); !fault.isEmpty())
        faults << QStringLiteral("Довідник оцінки з помилкою, оцінку за ним не буде зроблено: ") + fault;
    // This runs whatever the outcome above, on the lines read, which are empty when the file is
    // missing.
    for (const QString& fault : PurposeCodeFaults(ngo.Lines, kNgoFile, ngo.Numbers))
        faults << QStringLiteral("Довідник оцінки з помилкою, ділянки цього призначення не буде оцінено: ") +
                      fault;
    // A saved Клс zone that the table does not have (a table replaced since) chooses nothing.
    if (const std::optional<QString> saved = ReadKlsDefault(ngoPath); saved && !saved->trimmed().isEmpty()) {
        TNgoTables tables;
        ParseNgoTables(tables, ngo.Lines);
        TGeneralData forest;
        forest.CategoryCode = LandCategoryCode(TLandCategory::Forest);
        if (ChooseKls(tables.Kls, forest, saved).Value.isEmpty())
            faults << QStringLiteral("Збережений вибір Клс \"") + saved->trimmed() +
                          QStringLiteral(
                              "\" (NGO.dat, [NGO DEFAUL] Kls) не відповідає жодному рядку таблиці Клс: "
                              "для лісових ділянок виберіть зону на сторінці \"Клс\" і натисніть "
                              "\"Зберегти вибір\".");
    }
    // Each year list is checked on its own. A missing or faulty list reports that and skips the
    // remaining checks for that file.
    for (const QString& name : {kYearsFile, kYearsShFile}) {
        const QString path = files.Path(name);
        const TRefLines years = ReadRefLines(path);
        if (const QString missing = MissingListText(name, path, years); !missing.isEmpty()) {
            faults << QStringLiteral("Список коефіцієнтів індексації недоступний: ") + missing;
            continue;
        }
        if (const QString fault = IndexationListFault(years.Lines, name, years.Numbers); !fault.isEmpty()) {
            faults << QStringLiteral("Список коефіцієнтів індексації з помилкою: ") + fault;
            continue;
        }
        // In January the coefficient of the year just ended is not yet published: valuations stop until
        // it is entered, and the engineer learns why at start-up.
        const QString previous = QString::number(currentYear - 1);
        bool entered = false;
        for (const QString& line : years.Lines) {
            const int eq = line.indexOf(QLatin1Char('='));
            // The loop does not stop early; any accepted line for that year marks it entered.
            if (eq >= 0 && line.left(eq).trimmed() == previous && IsIndexationValue(line.mid(eq + 1)))
                entered = true;
        }
        if (!entered)
            faults
                << QStringLiteral("Коефіцієнт індексації за %1 рік ще не внесено до %2").arg(previous, name);
    }
    return faults;
}
