/*
 * Builds the table of plot fields that the editor works from. Each field of PlotFieldList is
 * joined with the behaviour listed for it here: its choices, its default, its standard memo text,
 * and which part of the value is stored. PlotFieldSpecs builds the table once, on first use, and
 * returns the same list afterwards. Because of that, the pointers returned by PlotFieldSpec and
 * PlotFieldOfColumn stay valid for as long as the program runs. The six standard memo texts and
 * the list of stored-default fields are also kept here. The order of that list matters, because
 * its first ten entries make up the defaults of a new plot.
 */
#include "plots/PlotFields.h"

#include "valuation/GeneralData.h"

namespace {

// What the plot editor knows of a field beyond the list of the plot's fields; a field not listed here has
// no choices, no default and is stored as typed.
struct TFieldBehaviour {
    // This is matched against the members of PlotFieldList. A field that nothing here matches gets
    // this struct's empty values.
    TPlotMember Member = nullptr;
    QStringList Choices = {};
    QString Default = {};
    int StandardText = 0;         // 1..6: the memo's standard text
    bool CodeBeforeDash = false;  // only the code before "-" is stored
    bool PartBeforeSlash = false; // only the part before "/" is stored
};

// Designated initialisers leave every member that is not named at its default. Category takes its
// choices from CategoryList and Purpose has none, but both store only the code. Engineer has no
// fixed choices here, since the organisation table fills them.
QList<TFieldBehaviour> FieldBehaviours() {
    return {
        {.Member = &TPlotRecord::Category, .Choices = CategoryList(), .CodeBeforeDash = true},
        {.Member = &TPlotRecord::Purpose, .CodeBeforeDash = true},
        {.Member = &TPlotRecord::Ownership,
         .Choices = {QStringLiteral("Приватна"), QStringLiteral("Комунальна"), QStringLiteral("Державна")},
         .Default = QStringLiteral("Комунальна")},
        {.Member = &TPlotRecord::Right,
         .Choices = {QStringLiteral("Приватна"), QStringLiteral("Оренди"),
                     QStringLiteral("Постійного користування")}},
        {.Member = &TPlotRecord::AgriLandType,
         .Choices = {QStringLiteral("рілля, перелоги"), QStringLiteral("багаторічні насадження"),
                     QStringLiteral("сіножаті"), QStringLiteral("пасовища"),
                     QStringLiteral("несільськогосподарські угіддя")}},
        {.Member = &TPlotRecord::WaterObjectType,
         .Choices = {QStringLiteral("загальнодержавного значення"), QStringLiteral("інше значення")}},
        {.Member = &TPlotRecord::ForestType,
         .Choices = {QStringLiteral("експлуатаційні ліси"), QStringLiteral("інші ліси")}},
        {.Member = &TPlotRecord::Location,
         .Choices = {QStringLiteral("В межах"), QStringLiteral("За межами")}},
        {.Member = &TPlotRecord::ValuationYear, .Choices = YearList()},
        {.Member = &TPlotRecord::CustomerKind,
         .Choices = {QStringLiteral("фізособа"), QStringLiteral("юрособа"), QStringLiteral("рада")}},
        {.Member = &TPlotRecord::CustomerRepresentative,
         .Choices = {QStringLiteral("Міський голова"), QStringLiteral("Сільський голова")}},
        {.Member = &TPlotRecord::Engineer, .PartBeforeSlash = true},
        {.Member = &TPlotRecord::CadastreExtract, .StandardText = 1},
        {.Member = &TPlotRecord::RealEstate, .StandardText = 2},
        {.Member = &TPlotRecord::CulturalHeritage, .StandardText = 3},
        {.Member = &TPlotRecord::Reserves, .StandardText = 4},
        {.Member = &TPlotRecord::Pollution, .StandardText = 5},
        {.Member = &TPlotRecord::Restrictions, .StandardText = 6},
    };
}

} // namespace

const QList<TPlotFieldSpec>& PlotFieldSpecs() {
    // A static local is initialised once, on the first call. Later calls return the same list, so
    // pointers into it stay valid.
    static const QList<TPlotFieldSpec> fields = [] {
        const QList<TFieldBehaviour> behaviours = FieldBehaviours();
        QList<TPlotFieldSpec> specs;
        // The specs follow the order of PlotFieldList, and so do the indexes that the editor keys
        // choices and defaults by.
        for (const TPlotField& f : PlotFieldList()) {
            TFieldBehaviour b;
            for (const TFieldBehaviour& listed : behaviours)
                if (listed.Member == f.Member) b = listed;
            specs.append({f.Member, f.Column, f.Caption, f.Row, f.Remembered, b.Choices, b.Default,
                          b.StandardText, b.CodeBeforeDash, b.PartBeforeSlash});
        }
        return specs;
    }();
    return fields;
}

const TPlotFieldSpec* PlotFieldSpec(TPlotMember member) {
    for (const TPlotFieldSpec& s : PlotFieldSpecs())
        if (s.Member == member) return &s;
    return nullptr;
}

const TPlotFieldSpec* PlotFieldOfColumn(const QString& column) {
    // An empty column finds nothing, even when a spec's column is empty.
    if (column.isEmpty()) return nullptr;
    for (const TPlotFieldSpec& s : PlotFieldSpecs())
        if (s.Column == column) return &s;
    return nullptr;
}

int PlotRowInputLimit(const TPlotFieldSpec& spec) {
    const TPlotField* field = FindPlotField(spec.Member);
    // Gives 0 for a field that FindPlotField does not know, or one whose type is not text, such as
    // a memo.
    return field && field->Type == TFieldKind::Text ? field->Size : 0;
}

const QStringList& StandardMemoTexts() {
    // The order matters: a StandardText of n takes entry n-1, so 1 is the cadastre extract and 6
    // is the restrictions.
    static const QStringList texts = {
        QStringLiteral(
            "згідно витягу з Державного земельного кадастру про земельну ділянку, № витягу __ від __р."),
        QStringLiteral("знаходяться об'єкти нежитлової нерухомості (Витяг з державного реєстру прав на "
                       "нерухоме майно про реєстрацію прав власності від __р., індексний номер витягу __)"),
        QStringLiteral("Об'єкти культурної спадщини та пам'ятки історії не виявлені."),
        QStringLiteral("Земельна ділянка не відноситься до земель природо-заповідного фонду."),
        QStringLiteral("Не відноситься до земель зарезервованих до заповідання, до порушених, деградованих, "
                       "техногенно-забруднених та малопродуктивних земель, які потребують консервації."),
        QStringLiteral("Відомості про обмеження у використанні земельної ділянки, встановлені Порядком "
                       "ведення Державного земельного кадастру, затвердженого Постановою Кабінету міністрів "
                       "України № 1051 від 17.10.2012, не зареєстровані.")};
    return texts;
}

const QList<TPlotMember>& StoredDefaultRows() {
    // These are sixteen fields. The last six are the memo fields with standard texts 1 to 6, in
    // that order.
    static const QList<TPlotMember> rows = {&TPlotRecord::Ownership,
                                            &TPlotRecord::Right,
                                            &TPlotRecord::Organisation,
                                            &TPlotRecord::OrganisationShort,
                                            &TPlotRecord::OrganisationDetails,
                                            &TPlotRecord::OrganisationHeadPost,
                                            &TPlotRecord::OrganisationHeadSignature,
                                            &TPlotRecord::Engineer,
                                            &TPlotRecord::DoneBy,
                                            &TPlotRecord::DocCity,
                                            &TPlotRecord::CadastreExtract,
                                            &TPlotRecord::RealEstate,
                                            &TPlotRecord::CulturalHeritage,
                                            &TPlotRecord::Reserves,
                                            &TPlotRecord::Pollution,
                                            &TPlotRecord::Restrictions};
    return rows;
}

const QList<TPlotMember>& NewPlotDefaultRows() {
    // The first ten run from Ownership to DocCity. The memo fields are left out because NewPlot
    // fills them through their standard texts.
    static const QList<TPlotMember> rows = StoredDefaultRows().mid(0, 10);
    return rows;
}
