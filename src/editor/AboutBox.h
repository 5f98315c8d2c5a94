#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TInteraction;

// The about box: logo, version and a credit link that opens the project's web page.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* WebsiteAddress = "https://kelto.example.org/";

    TAboutBox(TInteraction& interaction, QWidget* parent = nullptr);

    QLabel* VersionLabel() const { return versionLabel; }
    QLabel* WebsiteLabel() const { return websiteLabel; }
    QPushButton* OkButton() const { return okButton; }

    void WebsiteLabelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TInteraction& interaction;
    QLabel* versionLabel = nullptr;
    QLabel* websiteLabel = nullptr;
    QPushButton* okButton = nullptr;
};

// The logo of the about box: a stick figure beside the program's name, 208 x 78.
QPixmap KeltoLogo();
