#pragma once

#include <QFont>
#include <QString>

// The five fonts of the printed report for one vertical resolution. The faces of the report
// ("Arial", "Times New Roman") are asked for by their metric-compatible free faces first
// (Liberation Sans, Liberation Serif), then by their own names, then by the generic family.
struct CReportFonts {
    explicit CReportFonts(int verticalResolution);

    // `points` high at `verticalResolution` pixels per inch, rounded as a multiply-divide does.
    static int PixelHeight(int points, int verticalResolution);
    static QFont Make(const QString& face, int points, int verticalResolution, int weight,
                      bool italic);

    QFont title;      // "Arial" 24 points bold: the page title
    QFont date;       // "Arial" 16 points bold: day headers
    QFont line;       // "Times New Roman" 12 points bold: item lines, footer
    QFont recurrence; // "Times New Roman" 10 points bold italic: recurrence line
    QFont notes;      // "Times New Roman" 10 points: notes and the warning line
};
