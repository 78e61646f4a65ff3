// TfrmDlgBesvart ("Bekrefte labjournal"): the case officers who read and
// approved a laboratory series sign its status change here, up to three of
// them by their user codes. Every code typed must be a user's; codes left
// blank stay blank.
#pragma once

#include "framework/uDlgBase.h"

#include <array>

class TVxLookUp;

class TfrmDlgBesvart : public TfrmDlgBase {
    Q_OBJECT
public:
    explicit TfrmDlgBesvart(QWidget* parent = nullptr);

    // The three codes as typed (trimmed, upper case); blank ones empty.
    std::array<QString, 3> Officers() const;
    TVxLookUp* Officer(int i) const { return lookups_[size_t(i)]; }

    void accept() override;

private:
    std::array<TVxLookUp*, 3> lookups_{};
};
