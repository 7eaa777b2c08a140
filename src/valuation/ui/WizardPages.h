#pragma once
// The pages of the valuation wizard that are not coefficient bodies (those are TCoefPage): "Старт", the
// result panel under every coefficient and district page, "Кні+Оцінка", "Завершення" and "Карта". Each
// builds its widgets into the page widget it is given, owns them as typed members and binds them to the
// valuation session; the window (TFormNGOMain) wires their buttons into its flow. The widgets keep their
// object names (the manual, the screenshots and the command walk name them).
#include "exchange/ExchangeDocument.h"
#include "map/MapControl.h"
#include "map/ui/MapNavigation.h"
#include "valuation/ImportFromExchange.h"
#include "valuation/Summary.h"
#include "valuation/ValuationSession.h"
#include "valuation/WizardFlow.h"
#include "valuation/ui/CoefficientViews.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;
class QWidget;
class QAction;
class TMapCanvas;
class TMapLayerList;
class TPropertyInspector;
class TCoefPage;

inline const QString kAutoChoiceCaption = QStringLiteral("Повернути автоматичний вибір");
inline const QString kAutoChoiceHint = QStringLiteral(
    "Значення і рядок, які програма вибрала за загальними даними (вибране вручну скасовується)");
// "BAutoChoice" + the page's name after "NxTabSheet" (BAutoChoice02Nrd, ...): the page's button that brings
// its automatic choice back.
QString AutoChoiceButtonName(TNgoPage page);

// Whether an output command of the page may act: its page is shown in the flow (a warning otherwise).
bool FlowAllows(const TWizardFlow& flow, TNgoPage page);

// "Старт": the formula, the general data, the open and apply buttons.
class TStartPage : public QObject {
    Q_OBJECT
public:
    explicit TStartPage(QWidget* page);

    QPlainTextEdit* MemoFormula = nullptr;
    // The line about the last import: where the kinds of land came from, or what to fill.
    QLabel* LabelImportNote = nullptr;
    // The general data, rows NxItemZag ... NxItemVydLisnogo (GeneralDataRows()).
    TPropertyInspector* NextGridZagalni = nullptr;
    QPushButton* BOpenZemXML = nullptr;
    QPushButton* BOpenNGOXML = nullptr;
    // One of the three apply buttons is shown, by the mode (PlaceApplyButton).
    QPushButton* BApplyZagalni = nullptr;
    QPushButton* BCompareZagalni = nullptr;
    QPushButton* BAgainZagalni = nullptr;
    QCheckBox* CheckBoxKmcAlways = nullptr;

    // A general-data row by its name (the names ADDR.dat keeps, GeneralDataRowName).
    QString RowValue(const QString& rowName) const;
    void SetRowValue(const QString& rowName, const QString& value);
    // Commits a value being typed in the general data.
    void CommitEdit();
    // The rows as typed.
    TGeneralDataInput Input() const;
    // The apply button of the mode shown, the other two hidden.
    void PlaceApplyButton(TValuationMode mode);
    // The drop-down lists of the address rows from the session's address history.
    void FillAddressHistoryLists(const TValuationSession& session);
    // The council chosen in "Рада/ОТГ": population and centre from POPUL.dat.
    void LookupCouncilPopulation(TValuationSession& session);
    // The import's note under the formula (hidden when empty).
    void ShowImportNote(const QString& note);

private:
    void BuildGeneralDataRows();
};

// The result panel under a coefficient or district page: per coefficient its value box (typed values go
// into the session), row box and previous-value box; "Повернути автоматичний вибір" and "Далі". The body
// above it ("<page name>Body") takes the page's TCoefPage.
class TResultPanel : public QObject {
    Q_OBJECT
public:
    TResultPanel(QWidget* page, TNgoPage which, TValuationSession& session);

    struct TBoxes {
        TCoefficient Id;
        QLineEdit* Value = nullptr;
        QLineEdit* Row = nullptr;  // nullptr: none
        QLineEdit* Prev = nullptr; // nullptr: none
    };
    TNgoPage Page() const { return page_; }
    const QList<TBoxes>& Boxes() const { return boxes_; }
    // The boxes of a coefficient of the page; nullptr for one the page does not show.
    QLineEdit* Value(TCoefficient c) const;
    QLineEdit* Row(TCoefficient c) const;
    QLineEdit* Prev(TCoefficient c) const;
    QWidget* Body = nullptr;
    QLineEdit* ENrdDodatok = nullptr;        // "Нрд": the appendix
    QLineEdit* EPSRValue2 = nullptr;         // "ПСГ р-н": the district's number
    QTableView* PreviousGrid = nullptr;      // "ПСГ р-н", "Агро гр.": the earlier valuation's rows
    QPushButton* AutoChoiceButton = nullptr; // nullptr on a page without an automatic choice
    QPushButton* NextButton = nullptr;

    // The session's boxes into the edits, the previous values shown as the session says, the automatic
    // choice button enabled while the page holds a hand choice.
    void ShowSession();
    // "Повернути автоматичний вибір" enabled while the page holds a hand choice.
    void RefreshAutoChoice();

signals:
    // A value box was typed into (the session has the text).
    void Edited();
    // A value box's text changed (typed or shown).
    void ValueChanged();

private:
    const TBoxes* BoxesOf(TCoefficient c) const;

    TNgoPage page_;
    TValuationSession& session_;
    QList<TBoxes> boxes_;
};

// "Кні+Оцінка": the indexation list, Кні and the calculation text.
class TKniPage : public QObject {
    Q_OBJECT
public:
    TKniPage(QWidget* page, TValuationSession& session, const TWizardFlow& flow);

    // A two-column table over Session.IndexationList, one empty row at the end for a new year.
    QTableWidget* ListYearsKni = nullptr;
    QPushButton* BSaveYearsKni = nullptr;
    QPushButton* BRecalcKni = nullptr;
    QPlainTextEdit* MemoCalculation = nullptr;
    QLineEdit* EKniValue = nullptr;
    QLineEdit* EKniFormula = nullptr;
    QPushButton* BRefreshCalculation = nullptr;
    QPushButton* NextButton = nullptr;

    // The page shown: the list and the calculation from the session.
    void PageShown();
    // ListYearsKni from the session's indexation list.
    void ShowIndexationList();
    // The list as edited, "year=value" lines; rows with neither year nor value are left out.
    QStringList IndexationListShown() const;
    // "Зберегти": the list as edited into the indexation file of the applied category.
    bool SaveIndexationList();
    // "Перерах. Кні": Кні from the list as edited and the base year of NGO.dat.
    void RecomputeKni();
    // "Оновити розрахунок": the calculation text into MemoCalculation.
    void RefreshCalculation();
    // Кні and its formula from the session.
    void ShowSession();

signals:
    // Кні was recomputed: the session's boxes are to be shown.
    void BoxesChanged();

private:
    TValuationSession& session_;
    const TWizardFlow& flow_;
    bool fillingYears_ = false;
};

// "Завершення": the summary of the values to be written, the organisation, the approval block, the result
// and the output buttons.
class TEndPage : public QObject {
    Q_OBJECT
public:
    TEndPage(QWidget* page, TValuationSession& session);

    QGroupBox* PanelMetric = nullptr;
    QGroupBox* PanelOrgan = nullptr;
    QGroupBox* PanelAddress = nullptr;
    QGroupBox* PanelCoef = nullptr;
    QGroupBox* PanelOcRa = nullptr;
    QGroupBox* PanelPsg = nullptr;
    QGroupBox* PanelAgro = nullptr;
    QGroupBox* PanelAdditional = nullptr;
    QGroupBox* PanelResult = nullptr;
    QLineEdit* EFileSq = nullptr;
    QLineEdit* EFileCadnum = nullptr;
    QRadioButton* RBOrganFromXML = nullptr;
    QRadioButton* RBOrganFromDB = nullptr;
    QComboBox* EDefLicenziat = nullptr;
    QPushButton* BLicenziatEdit = nullptr;
    QLineEdit* EFileTerrCode = nullptr;
    QLineEdit* EFileTerrID = nullptr;
    // The earlier valuation's zone (a valuation file imported).
    QLineEdit* EFileTerrCodePrev = nullptr;
    QLineEdit* EFileTerrIDPrev = nullptr;
    QPushButton* BKatottgAuto = nullptr;
    QPushButton* BKatottgSelect = nullptr;
    QCheckBox* CBBlockCreateApprove = nullptr;
    QLineEdit* EFileApproveBy = nullptr;
    QLineEdit* EFileApproveDt = nullptr;
    QLineEdit* EFileApproveNo = nullptr;
    QCheckBox* CBBlockCreateTerrZona = nullptr;
    // Which kind of file was imported (hidden; read by the writer).
    QCheckBox* CBSrcZemXML = nullptr;
    QCheckBox* CBSrcNGOXML = nullptr;
    QLineEdit* ESumKmc = nullptr;    // the Кмц the category takes, with its note
    QLineEdit* ESumAmount = nullptr; // the amount; empty when the valuation is stopped
    QPushButton* BCreateFile = nullptr;
    QPushButton* BUpdateFile = nullptr;
    QPushButton* BCreateDoc = nullptr;

    // The edit that shows a text of the summary (a member or a coefficient's value); nullptr for none.
    QLineEdit* SummaryEdit(const TSummaryItem& item) const;
    QLineEdit* SummaryEdit(TSummaryMember member) const { return SummaryEdit(TSummaryItem{member}); }
    QLineEdit* SummaryEdit(TCoefficient c) const { return SummaryEdit(TSummaryItem{nullptr, c}); }

    // The page shown: the typed fields into the session, the summary rebuilt and copied into the edits.
    void ShowSummary();
    // The fields the engineer types or chooses (cadastral number, zone code and ID, approval,
    // organisation, check boxes) into Session.Summary.
    void ReadSummaryEdits();
    // What a failed check points at gets the focus.
    void FocusItem(const TSummaryItem& item);
    // The organisation list from the database, the stored executor chosen.
    void FillOrganisationList();
    // "..." beside the organisation list: the reference-table editor, then the list refilled.
    void EditOrganisations();
    // The kind of the imported file (the hidden flags).
    void SetSourceKind(TSourceKind kind);
    bool SourceIsValuationFile() const;
    // The earlier valuation's zone code and ID, shown or hidden.
    void ShowPreviousZone(bool visible, const QString& id = QString(), const QString& code = QString());

private:
    QLineEdit* AddSummaryEdit(QWidget* parent, const TSummaryItem& item, bool readOnly);

    TValuationSession& session_;
    QList<QPair<TSummaryItem, QLineEdit*>> summaryEdits_;
};

// "Карта": the imported plot on a map control, with the reference tables the engineer keeps, their
// auto-load list and the nodes and values of the selected object.
class TMapPage : public QObject {
    Q_OBJECT
public:
    static const QString kPlotLayer; // "ДІЛЯНКА"

    // body: the widget the map fills (above the page's "Далі").
    TMapPage(QWidget* body, TMap& map);
    ~TMapPage() override;

    TMapCanvas* FMap = nullptr;
    QLabel* LabelMapStatus = nullptr;
    TMapLayerList* ListMapLayers = nullptr;
    QTableWidget* GridCords = nullptr;
    QTableWidget* GridFields = nullptr;
    // The commands of the page by their names: the tools (CmdSelect, CmdRecenter, CmdZoomin, cmdZoomout),
    // cmdZoomMenu and POPUP_ZOOMTO_500..10000, the list's cmdMapAddTab, cmdMapDelLayer, cmdMapSaveAutoLoad
    // and its pop-up cmdLayerFull, cmdLayerOnly, cmdLayerNodes.
    QAction* Action(const QString& name) const { return actions_.value(name); }

    // The plot's contour (layer "ДІЛЯНКА") from the imported document in a fresh map, the auto-load tables
    // after it; false after its failure message.
    bool ShowPlot(const ExchangeDocument& document, TSourceKind kind, const QString& sourceFile);
    // The page shown: the plot fitted into the view once after an import.
    void PageShown();
    // "Додати файл TAB" after its dialog: the files opened in order as visible layers (a layer of the same
    // name is used as it is); the first failure is shown and stops. Returns the number of layers opened.
    int AddMapTables(const QStringList& paths);
    // "Зберегти список шарів для автозавантаження": the tables of the list (not the plot layer) under
    // "MapNgoAutoFiles", numbered from 1; false (with a note) when there is none.
    bool SaveMapAutoLoadList();
    // The map coordinates under the mouse (rounded to 4 decimals).
    TMapPoint MousePoint() const { return mouse_; }
    void RefreshMapLayers();

private:
    bool PrepareMap(const QString& sourceFile);
    // A table as a layer of the map (a layer of the same name is used); null after a failure, the reason
    // in LastErrorText.
    TMapLayer* OpenMapLayer(const QString& path, bool visible);
    void OpenAutoLoadLayers();
    void AddMapTablesDialog();
    void RemoveMapLayer();
    void SetMapTool(int tool);
    void MapSelectionChanged();
    // A view command of the layer list's pop-up menu; a failure is shown after "Встановлення вигляду: ".
    void MapViewCommand(const std::function<void()>& command);
    void ZoomToPlot();

    TMap& map_;
    QHash<QString, QAction*> actions_;
    TMapNavigationActions navigation_;
    TMapPoint mouse_;
    // The plot is fitted into the view when the page is first shown after an import.
    bool zoomPending_ = false;
};

// The page objects of one wizard; the window builds them and owns them through the page widgets.
struct TWizardPages {
    TStartPage* Start = nullptr;
    TKniPage* Kni = nullptr;
    TEndPage* End = nullptr;
    TMapPage* Map = nullptr;
    // The result panels of the coefficient and district pages and of "Карта" (only its "Далі").
    QList<TResultPanel*> Results;
    // The tables, filter and buttons of the coefficient and district pages (valuation/ui/TCoefPage.h).
    QList<TCoefPage*> Coefs;

    // nullptr for a page without a result panel ("Старт", "Кні+Оцінка", "Завершення").
    TResultPanel* ResultsOf(TNgoPage page) const;
    // nullptr for a page without tables.
    TCoefPage* CoefOf(TNgoPage page) const;
};
