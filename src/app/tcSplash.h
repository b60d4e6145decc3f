#pragma once
// The start-up card: the maker's logo and three lines of text on a rounded gradient card.

#include <QPixmap>
#include <QSplashScreen>
#include <QStringList>

class tcSplash : public QSplashScreen {
    Q_OBJECT
public:
    explicit tcSplash(QWidget* parent = nullptr);

    // The three text lines as drawn.
    static QStringList lines();
    // Draws the card (transparent outside the rounded rectangle).
    static QPixmap render_card();
};
