#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class TInteraction;

// The about box: logo, version, a credit link that opens the project's web page, and a
// "Credits" button that names the licence and the libraries Kelto is built on.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* WebsiteAddress = "https://kelto.example.org/";
    static const QString CreditsText;

    TAboutBox(TInteraction& interaction, QWidget* parent = nullptr);

    QLabel* VersionLabel() const { return versionLabel; }
    QLabel* WebsiteLabel() const { return websiteLabel; }
    QPushButton* OkButton() const { return okButton; }
    QPushButton* CreditsButton() const { return creditsButton; }

    void WebsiteLabelClick();
    void CreditsButtonClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TInteraction& interaction;
    QLabel* versionLabel = nullptr;
    QLabel* websiteLabel = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* creditsButton = nullptr;
};

// The logo of the about box: a stick figure beside the program's name, 208 x 78.
QPixmap KeltoLogo();
