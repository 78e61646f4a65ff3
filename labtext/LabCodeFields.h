// The values the laboratory packs at fixed positions into the text fields of
// its code-table records (NMK50): one definition of each position, read and
// written only through the classes below. Positions count from 1.
//
//   analysis code (kind "E")          PLSU (40)                DIVERSE (30)
//     unit ("Benevning")               1-8     detection limit    1-5
//     number format of answers         9-13    uncertainty low    6-10
//     treatment rule                  14       uncertainty high  11-15
//     number of decimals              15       low/high limit    16-20
//     work point                      19-21    account           21-28
//     Pelnis code                     22-25    footnote code     30
//     price, whole kroner, right-aligned 26-29
//     label code                      30-31
//     method (its code: 32-37)        32-39
//     accredited when "J"             40
//   material code (kind "D")          PLSU 2-7 the EU code (the lists show 2-5)
//   name of an analysis set-up ("J")  PLSU 1-25 the norm text, 26 the set-up type
//   analysis set-up (kind "G")        TEKST+PLSU: up to 15 analysis codes of 4
//
// Readers get the part as stored (shorter or empty when the stored text is
// shorter), unless a method says otherwise. Writers keep every other
// position as it was and pad the field with blanks to its width.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where a value sits in a packed text field.
struct TPackedSlot {
    int From;    // first character, from 1
    int Width;
};

// The part of `text` at `slot`, as stored.
QString PackedPart(const QString& text, TPackedSlot slot);
// `text` padded with blanks to `fieldWidth`, with `value` cut or padded with
// blanks to the slot's width written at the slot.
QString WithPackedPart(const QString& text, TPackedSlot slot, const QString& value, int fieldWidth);

// Analysis code record (NMK50 kind "E").
class TAnalysisCode {
public:
    static constexpr int kPlsuWidth = 40;
    static constexpr int kDiverseWidth = 30;

    static constexpr TPackedSlot kUnit{1, 8};
    static constexpr TPackedSlot kNumberFormat{9, 5};
    static constexpr TPackedSlot kRule{14, 1};
    static constexpr TPackedSlot kDecimals{15, 1};
    static constexpr TPackedSlot kWorkPoint{19, 3};
    static constexpr TPackedSlot kPelnisCode{22, 4};
    static constexpr TPackedSlot kPrice{26, 4};
    static constexpr TPackedSlot kLabelCode{30, 2};
    static constexpr TPackedSlot kMethod{32, 8};
    static constexpr TPackedSlot kMethodCode{32, 6};
    static constexpr TPackedSlot kAccredited{40, 1};
    static constexpr TPackedSlot kDetectionLimit{1, 5};
    static constexpr TPackedSlot kUncertaintyLow{6, 5};
    static constexpr TPackedSlot kUncertaintyHigh{11, 5};
    static constexpr TPackedSlot kLowHigh{16, 5};
    static constexpr TPackedSlot kAccount{21, 8};
    static constexpr TPackedSlot kFootnote{30, 1};

    TAnalysisCode() = default;
    TAnalysisCode(const QString& plsu, const QString& diverse) : plsu_(plsu), diverse_(diverse) {}

    const QString& Plsu() const { return plsu_; }
    const QString& Diverse() const { return diverse_; }

    QString Unit() const { return PackedPart(plsu_, kUnit); }
    QString NumberFormat() const { return PackedPart(plsu_, kNumberFormat); }
    QString Rule() const { return PackedPart(plsu_, kRule); }
    QString Decimals() const { return PackedPart(plsu_, kDecimals); }
    QString WorkPoint() const { return PackedPart(plsu_, kWorkPoint); }
    QString PelnisCode() const { return PackedPart(plsu_, kPelnisCode); }
    // The price in whole kroner; nothing when blank or not a whole number.
    std::optional<int> Price() const;
    QString LabelCode() const { return PackedPart(plsu_, kLabelCode); }
    QString Method() const { return PackedPart(plsu_, kMethod); }
    // The method's code (trimmed): the key of its method record (kind "Z").
    QString MethodCode() const { return PackedPart(plsu_, kMethodCode).trimmed(); }
    // The accreditation mark as stored (the reply letter prints it); the
    // analysis is accredited when it is "J".
    QString AccreditedMark() const { return PackedPart(plsu_, kAccredited); }
    bool Accredited() const { return AccreditedMark() == QLatin1String("J"); }
    QString DetectionLimit() const { return PackedPart(diverse_, kDetectionLimit); }
    QString UncertaintyLow() const { return PackedPart(diverse_, kUncertaintyLow); }
    QString UncertaintyHigh() const { return PackedPart(diverse_, kUncertaintyHigh); }
    QString LowHigh() const { return PackedPart(diverse_, kLowHigh); }
    QString Account() const { return PackedPart(diverse_, kAccount); }
    // The footnote's code (trimmed): the key of its text record ("N", "A" + code).
    QString Footnote() const { return PackedPart(diverse_, kFootnote).trimmed(); }

    void SetUnit(const QString& unit) { plsu_ = WithPackedPart(plsu_, kUnit, unit, kPlsuWidth); }
    void SetNumberFormat(const QString& format) { plsu_ = WithPackedPart(plsu_, kNumberFormat, format, kPlsuWidth); }
    // Right-aligned in its four characters; a price above 9999 keeps its
    // last four digits.
    void SetPrice(int kroner);
    void SetMethod(const QString& method) { plsu_ = WithPackedPart(plsu_, kMethod, method, kPlsuWidth); }
    void SetAccredited(bool on) { plsu_ = WithPackedPart(plsu_, kAccredited, on ? QStringLiteral("J") : QString(), kPlsuWidth); }
    void SetDetectionLimit(const QString& limit)
    {
        diverse_ = WithPackedPart(diverse_, kDetectionLimit, limit, kDiverseWidth);
    }
    void SetFootnote(const QString& code) { diverse_ = WithPackedPart(diverse_, kFootnote, code, kDiverseWidth); }

private:
    QString plsu_;
    QString diverse_;
};

// Material code record (NMK50 kind "D").
class TMaterialCode {
public:
    static constexpr int kPlsuWidth = 40;
    static constexpr TPackedSlot kEuCode{2, 6};
    static constexpr TPackedSlot kEuCodeShown{2, 4};

    TMaterialCode() = default;
    explicit TMaterialCode(const QString& plsu) : plsu_(plsu) {}

    const QString& Plsu() const { return plsu_; }
    QString EuCode() const { return PackedPart(plsu_, kEuCode); }
    // The part of the EU code the sample list shows.
    QString EuCodeShown() const { return PackedPart(plsu_, kEuCodeShown); }
    // Left-aligned and padded with blanks.
    void SetEuCode(const QString& code) { plsu_ = WithPackedPart(plsu_, kEuCode, code.trimmed(), kPlsuWidth); }

private:
    QString plsu_;
};

// Name of an analysis set-up (NMK50 kind "J").
class TSetupName {
public:
    static constexpr TPackedSlot kNorm{1, 25};
    static constexpr TPackedSlot kType{26, 1};

    explicit TSetupName(const QString& plsu) : plsu_(plsu) {}
    QString Norm() const { return PackedPart(plsu_, kNorm); }
    QString Type() const { return PackedPart(plsu_, kType); }

private:
    QString plsu_;
};

// Analysis set-up (NMK50 kind "G"): TEKST followed by PLSU hold the codes.
class TAnalysisSetup {
public:
    static constexpr int kTekstWidth = 30;
    static constexpr int kCodeWidth = 4;
    static constexpr int kMaxCodes = 15;

    TAnalysisSetup(const QString& tekst, const QString& plsu);
    // The analysis codes (trimmed) in slot order; the list ends at the first
    // empty slot.
    QStringList AnalysisCodes() const;

private:
    QString codes_;
};
