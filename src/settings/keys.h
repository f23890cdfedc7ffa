#pragma once

namespace quillpress::keys {

// Every option lives in this one section.
inline constexpr char kMain[] = "Main";

inline constexpr char kEntities[] = "Entities";
inline constexpr bool kEntitiesDefault = false;
inline constexpr char kBoldItalic[] = "BoldItalic";
inline constexpr bool kBoldItalicDefault = true;
inline constexpr char kURL[] = "URL";
inline constexpr bool kURLDefault = true;
inline constexpr char kIncludeCSS[] = "IncludeCSS";
inline constexpr bool kIncludeCSSDefault = false;
inline constexpr char kCSSFile[] = "CSSFile";
inline constexpr char kCSSFileDefault[] = "";
inline constexpr char kJoinParagraphs[] = "JoinParagraphs";
inline constexpr bool kJoinParagraphsDefault = false;
inline constexpr char kMinLineLength[] = "MinLineLength";
inline constexpr int kMinLineLengthDefault = 50;
// The folder of the last file chosen in the open dialog, where it opens next time.
inline constexpr char kLastFolder[] = "LastFolder";
inline constexpr char kDetectUTF8[] = "DetectUTF8";
inline constexpr bool kDetectUTF8Default = true;

}  // namespace quillpress::keys
