// Equirectangular projections of the map documents and the great-circle
// distance used for the statistics cards.

/** China map: 16.24 units per degree of longitude, 19.83 per degree of latitude (ratio cos 35°). */
export const chinaProjection = {
  x: (lon) => 8 + 16.24 * (lon - 73.5),
  y: (lat) => 8 + 19.83 * (53.56 - lat),
};

/** Builds the 新疆 projection: 43.71 units per degree of longitude, 58.36 per degree of latitude, origin at (lon0, lat0). */
export function xinjiangProjection(lon0, lat0) {
  return {
    x: (lon) => 8 + 43.71 * (lon - lon0),
    y: (lat) => 8 + 58.36 * (lat0 - lat),
  };
}

/** Projects a [lon, lat] point with a projection, unrounded. */
export const project = (proj, [lon, lat]) => [proj.x(lon), proj.y(lat)];

/** Rounds to one decimal place. */
export const round1 = (v) => Math.round(v * 10) / 10;

const EARTH_KM = 6371;

/** Great-circle distance in km between two [lon, lat] points on a 6371 km sphere. */
export function greatCircleKm([lon1, lat1], [lon2, lat2]) {
  const rad = Math.PI / 180;
  const dp = (lat2 - lat1) * rad;
  const dl = (lon2 - lon1) * rad;
  const h = Math.sin(dp / 2) ** 2 + Math.cos(lat1 * rad) * Math.cos(lat2 * rad) * Math.sin(dl / 2) ** 2;
  return 2 * EARTH_KM * Math.asin(Math.sqrt(h));
}
