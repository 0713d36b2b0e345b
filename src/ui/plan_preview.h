#pragma once

// What a readdress or an opened plan would do, shown before anything is sent:
// each controller's settings now and after, and what was skipped or refused.
// Once the technician says Yes it shows each row's outcome as the requests
// go out, and Stop ends the run after the row in flight.

#include "network_settings.h"
#include "plan_run.h"

#include <QDialog>

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace tessaro::ui {

// A row's outcome as the window names it.
QString OutcomeName(RowOutcome outcome);

class PlanPreview : public QDialog {
  Q_OBJECT

public:
  explicit PlanPreview(QWidget* mainWindow);

  struct Row {
    MacAddress Mac{};
    std::optional<NetworkSettings> Now; // none: not found
    std::optional<NetworkSettings> New; // none: not given (refused or left out)
  };
  // Fills the preview; Yes only where `canSend`, and where `askConsent`
  // (addresses that could not be checked) only once SendAnywayBox is ticked.
  void Fill(const QString& question, const std::vector<Row>& rows, const QStringList& notes, bool canSend,
            bool askConsent = false);

  // While the run goes on, and at its end.
  void ShowRunning();
  void ShowOutcome(std::size_t row, const QString& outcome);
  void ShowFinished(const QString& summary);

  QLabel* QuestionLabel;
  QTableWidget* RowsTable;
  QPlainTextEdit* NotesText;
  QCheckBox* SendAnywayBox;
  QPushButton* YesBtn;
  QPushButton* NoBtn; // No before the run, Stop during it, Close after it

signals:
  void SendAsked();
  void StopAsked();

protected:
  void reject() override;

private:
  enum class Stage { Asking, Running, Finished };
  Stage stage_ = Stage::Asking;
  bool canSend_ = false;
};

} // namespace tessaro::ui
