// Entity handles, entity type codes and callback types of the library.
// Entities are opaque: every handle is a pointer to void, owned by the library.
#pragma once

#include <stdint.h>

#if defined(__GNUC__)
// Gives the other headers their shared vocabulary: the export mark, a handle name per entity kind,
// the type codes and the progress callback signatures. Handle names only document what a pointer
// should refer to, so the type code is what tells entities apart at run time. The mark itself
// keeps a function visible to the dynamic linker, and thus to dlsym, even when the build hides
// symbols by default.
#define QMX_API __attribute__((visibility("default")))
#else
#define QMX_API
#endif

// All these names are the same type, void, so the compiler accepts a face handle where an edge is
// expected, and C++ can't overload on two of them. A mix-up shows only at run time, as
// QMX_BAD_ENTITY. Handles can't be dereferenced; their content comes through records.
typedef void QMXEntity;
typedef void QMXAsmModelFile;
typedef void QMXAsmPartDefinition;
typedef void QMXAsmProductOccurrence;
typedef void QMXCrvBlend02Boundary;
typedef void QMXCrvCircle;
typedef void QMXCrvComposite;
typedef void QMXCrvEllipse;
typedef void QMXCrvHelix;
typedef void QMXCrvHyperbola;
typedef void QMXCrvIntersection;
typedef void QMXCrvLine;
typedef void QMXCrvOffset;
typedef void QMXCrvOnSurf;
typedef void QMXCrvParabola;
typedef void QMXCrvPolyLine;
typedef void QMXCrvTransform;
typedef void QMXDrawingBlockBasic;
typedef void QMXDrawingBlockOperator;
typedef void QMXDrawingClipFrame;
typedef void QMXDrawingCurve;
typedef void QMXDrawingFilledArea;
typedef void QMXDrawingModel;
typedef void QMXDrawingPicture;
typedef void QMXDrawingSheet;
typedef void QMXDrawingSheetFormat;
typedef void QMXDrawingVertices;
typedef void QMXDrawingView;
typedef void QMXGlobal;
typedef void QMXGraphCamera;
typedef void QMXGraphSceneDisplayParameters;
typedef void QMXGraphTextureTransformation;
typedef void QMXGraphics;
typedef void QMXMDPosition2D;
typedef void QMXMarkupDefinition;
typedef void QMXMarkupRichText;
typedef void QMXMiscAttribute;
typedef void QMXMiscCartesianTransformation;
typedef void QMXMiscCascadedAttributes;
typedef void QMXMiscEntityReference;
typedef void QMXMiscGeneralTransformation;
typedef void QMXMiscMarkupLinkedItem;
typedef void QMXMiscReferenceOnTopology;
typedef void QMXMkpAnnotationItem;
typedef void QMXMkpAnnotationReference;
typedef void QMXMkpAnnotationSet;
typedef void QMXMkpLeader;
typedef void QMXMkpMarkup;
typedef void QMXMkpRTFField;
typedef void QMXMkpView;
typedef void QMXRWParamsPrcWriteHelper;
typedef void QMXRiBrepModel;
typedef void QMXRiCoordinateSystem;
typedef void QMXRiCurve;
typedef void QMXRiPointSet;
typedef void QMXRiPolyBrepModel;
typedef void QMXRiPolyWire;
typedef void QMXRiRepresentationItem;
typedef void QMXRiSet;
typedef void QMXSurfPlane;
typedef void QMXTess3D;
typedef void QMXTess3DWire;
typedef void QMXTessBase;
typedef void QMXTessMarkup;
typedef void QMXTopoBody;
typedef void QMXTopoBrepData;
typedef void QMXTopoCoEdge;
typedef void QMXTopoConnex;
typedef void QMXTopoContext;
typedef void QMXTopoEdge;
typedef void QMXTopoFace;
typedef void QMXTopoLoop;
typedef void QMXTopoMultipleVertex;
typedef void QMXTopoShell;
typedef void QMXTopoSingleWireBody;
typedef void QMXTopoUniqueVertex;
typedef void QMXTopoWireEdge;

// Entity type code, as QMXEntityGetType reports it.
typedef int32_t QMXTypeCode;

// Codes are compared with a QMXTypeCode, a plain int32_t, so a switch over one needs a default
// branch: the numbers have gaps, and further codes, such as 509 for a view, are declared in
// QMXRecordsView.h.
enum QMXTypeCodeValue {
  QMX_TYPE_UNKNOWN = 0,
  QMX_TYPE_CRV_BLEND02_BOUNDARY = 12,
  QMX_TYPE_CRV_CIRCLE = 14,
  QMX_TYPE_CRV_COMPOSITE = 15,
  QMX_TYPE_CRV_ON_SURF = 16,
  QMX_TYPE_CRV_ELLIPSE = 17,
  QMX_TYPE_CRV_HELIX = 19,
  QMX_TYPE_CRV_HYPERBOLA = 20,
  QMX_TYPE_CRV_INTERSECTION = 21,
  QMX_TYPE_CRV_LINE = 22,
  QMX_TYPE_CRV_OFFSET = 23,
  QMX_TYPE_CRV_PARABOLA = 24,
  QMX_TYPE_CRV_POLY_LINE = 25,
  QMX_TYPE_CRV_TRANSFORM = 26,
  // The two vertex kinds keep their points differently, one nested point for 142 and a counted
  // array for 143, so the code decides which record fits.
  QMX_TYPE_TOPO_UNIQUE_VERTEX = 142,
  QMX_TYPE_TOPO_MULTIPLE_VERTEX = 143,
  QMX_TYPE_TESS_3D = 172,
  QMX_TYPE_TESS_3D_WIRE = 175,
  QMX_TYPE_TESS_MARKUP = 176,
  QMX_TYPE_RI_COORDINATE_SYSTEM = 202,
  QMX_TYPE_MISC_REFERENCE_ON_TOPOLOGY = 206,
  QMX_TYPE_MISC_GENERAL_TRANSFORMATION = 207,
  QMX_TYPE_RI_BREP_MODEL = 232,
  QMX_TYPE_RI_CURVE = 233,
  QMX_TYPE_RI_DIRECTION = 234,
  // This code, 235 and 702 have no handle name of their own above. 235 is also distinct from the
  // plane surface, whose code is 87.
  QMX_TYPE_RI_PLANE = 235,
  QMX_TYPE_RI_POINT_SET = 236,
  QMX_TYPE_RI_POLY_BREP_MODEL = 237,
  QMX_TYPE_RI_POLY_WIRE = 238,
  QMX_TYPE_RI_SET = 239,
  QMX_TYPE_ASM_MODEL_FILE = 300,
  QMX_TYPE_ASM_PRODUCT_OCCURRENCE = 301,
  QMX_TYPE_ASM_PART_DEFINITION = 302,
  QMX_TYPE_MKP_ANNOTATION_ITEM = 504,
  QMX_TYPE_MKP_ANNOTATION_SET = 505,
  QMX_TYPE_MKP_ANNOTATION_REFERENCE = 506,
  QMX_TYPE_GRAPH_MATERIAL = 702,
  QMX_TYPE_DRAWING_BLOCK_BASIC = 1307,
  QMX_TYPE_DRAWING_BLOCK_OPERATOR = 1308,
  QMX_TYPE_DRAWING_FILLED_AREA = 1311,
  QMX_TYPE_DRAWING_PICTURE = 1312,
  QMX_TYPE_DRAWING_VERTICES = 1313,
  QMX_TYPE_DRAWING_CURVE = 1314,
  QMX_TYPE_MARKUP_RICH_TEXT = 10112
};

// Progress callbacks. A load or a write runs one or more phases:
// start(phase), size(total), increment(done)..., end(); title names the file being processed (UTF-8).
typedef void (*QMXCallbackProgressStart)(int32_t phase);
// Called once per phase, so a total kept from an earlier phase must be replaced. Like the other
// callbacks it receives no user pointer, so the receiver has to keep its state elsewhere.
typedef void (*QMXCallbackProgressSize)(int32_t total);
// Progress is measured against the phase's total: with a total of 100 in four equal steps, done is
// 25, 50, 75 and 100. There is no return value to stop the work; that takes the separate cancel
// flag.
typedef void (*QMXCallbackProgressIncrement)(int32_t done);
// Also called when a phase is cut short by the cancel flag, so it doesn't prove that the total was
// reached.
typedef void (*QMXCallbackProgressEnd)(void);
typedef void (*QMXCallbackProgressTitle)(const char* title);

// Progress phases reported to the start callback.
enum QMXProgressPhase {
  // Values start at 1, which leaves 0 free for a receiver to mean that no phase is running.
  QMX_PHASE_PARSE = 1,
  QMX_PHASE_WRITE = 2,
  QMX_PHASE_BUILD = 3
};
