// TfrmInfoVurd ("Informasjon"): the hint the sample window gives when the
// user leaves the first assessment: the assessment goes quicker in the list,
// for many samples at once; a link opens the help on assessing samples.
#pragma once

#include "frmInfo.h"

class TfrmInfoVurd : public TfrmInfo {
    Q_OBJECT
public:
    explicit TfrmInfoVurd(QWidget* parent = nullptr);

    static constexpr int kHelpContext = 10074;
};
